#pragma once
// Turns the shared gameplay scene into the current level: the car at the level's start
// pose, only the level's own traps, and the level's ending point hidden.
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

class newLevelLoader : public platform::Component {
    STUNT_COMPONENT(newLevelLoader)
public:
    static void describe(platform::ClassBuilder<newLevelLoader>& c);

    // Entry k belongs to level k + 1.
    std::vector<platform::Handle<platform::SceneObject>> positions;
    std::vector<platform::Handle<platform::SceneObject>> traps;
    std::vector<platform::Handle<platform::SceneObject>> endingPoints;
    platform::Handle<platform::SceneObject> car;

    void onFirstFrame() override;
};
