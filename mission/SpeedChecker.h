#pragma once
// A speed gate before a jump: a car that arrives faster than `speed` passes and the
// gate is gone; a slower one is stopped for good, and the run is over: TOO SLOW. The
// gate shows its speed, and the HUD says it too while the car comes up to the gate
// slower than that.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/vehicle_controller.h"

class SpeedChecker : public platform::Component {
    STUNT_COMPONENT(SpeedChecker)
public:
    static void describe(platform::ClassBuilder<SpeedChecker>& c);

    // How far before the gate (metres, along the road) the HUD warns a car that is
    // slower than the gate asks, and how far to either side it may be.
    static constexpr float kWarnAhead = 70;
    static constexpr float kWarnAside = 10;

    platform::Handle<platform::VehicleController> vehicle;
    int speed = 60;  // km/h to exceed
    // The banner shown when the gate stops the car.
    platform::Handle<platform::SceneObject> TooSlow;
    // The HUD's warning while the car comes up to the gate too slowly, and its text.
    platform::Handle<platform::SceneObject> Warning;
    platform::Handle<platform::TextLabel> WarningText;

    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;
    void onTriggerEnter(platform::Collider& other) override;

    // The HUD's words for this gate.
    static std::string warningFor(int kmh);

private:
    void warn(bool on);
    bool warning_ = false;
};
