#pragma once
// The progress bar: a pointer slides along a 525-unit bar as the car covers the
// course along the world z axis, in either direction.
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/ui/graphics.h"

class map : public platform::Component {
    STUNT_COMPONENT(map)
public:
    static void describe(platform::ClassBuilder<map>& c);

    static constexpr float kBarLength = 525;

    platform::Handle<platform::FillImage> Pointer;
    float distance = 1000;
    platform::Handle<platform::SceneObject> Player;
    std::vector<float> distances;
    float distanceCovered = 0;
    float strtPos = 0;
    float strtngPoint = 0;
    int _length = 0;

    void onFirstFrame() override;
    void onAfterFrame() override;
};
