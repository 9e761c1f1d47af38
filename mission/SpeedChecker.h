#pragma once
// A speed gate before a jump: a car that arrives faster than `speed` passes and the
// gate is gone; a slower one is stopped for good.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/vehicle/vehicle_controller.h"

class SpeedChecker : public platform::Component {
    STUNT_COMPONENT(SpeedChecker)
public:
    static void describe(platform::ClassBuilder<SpeedChecker>& c);

    platform::Handle<platform::VehicleController> vehicle;
    int speed = 60;  // km/h to exceed

    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
};
