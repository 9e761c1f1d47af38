#pragma once
// Keeps the car chosen in the garage and removes the other seven from the mission.
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

class carselector : public platform::Component {
    STUNT_COMPONENT(carselector)
public:
    static void describe(platform::ClassBuilder<carselector>& c);

    // The car selector of the loaded scene.
    static inline carselector* instance = nullptr;

    // Every car of the garage, in garage order.
    std::vector<platform::Handle<platform::SceneObject>> cars;
    int _length = 0;
    platform::Handle<platform::SceneObject> playerCar;

    void onCreated() override;
    void onDestroyed() override;
};
