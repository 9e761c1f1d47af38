#pragma once
// A traffic vehicle that drives straight ahead for ever, jumping back to the start of
// its lane when it reaches the "repos" zone at the lane's end.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

class Traffic : public platform::Component {
    STUNT_COMPONENT(Traffic)
public:
    static void describe(platform::ClassBuilder<Traffic>& c);

    static constexpr float kSpeedScale = 20;

    platform::Vec3 pos{0, 0, 0};
    float speed = 1;

    void onFirstFrame() override;
    void onAfterFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
};
