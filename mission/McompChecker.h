#pragma once
// The finish: takes the car away from the player as it crosses, brakes it to rest, and
// then completes the mission once.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/vehicle/vehicle_controller.h"

class McompChecker : public platform::Component {
    STUNT_COMPONENT(McompChecker)
public:
    static void describe(platform::ClassBuilder<McompChecker>& c);

    static constexpr float kRestSpeed = 0.5f;
    static constexpr float kFinishSteer = 0.99f;

    platform::Handle<platform::VehicleController> vehicle;
    // The finish has been reached and the completion is pending. Cleared after the
    // completion call, not when a scene is created.
    static inline bool isCompleted = false;
    platform::Handle<platform::SceneObject> confetti;

    void onTriggerEnter(platform::Collider& other) override;
    void onFrame() override;
};
