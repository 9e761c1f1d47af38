#pragma once
// The player's driver: turns what the player does into the car's driving inputs. It
// takes the player's car whenever nobody else drives it (at the start, after the
// autopilot is switched off), and when the car asks it reads the steering source of
// the chosen mode (tilt, on-screen wheel or on-screen steer buttons), the on-screen
// throttle, brake and handbrake buttons, the keyboard and the gamepad, and writes the
// strongest of them into the car's inputs. The boost button's level becomes the boost
// input. The car reads only its inputs; it never knows who drove it.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/vehicle/vehicle_driver.h"

namespace platform {

class BoostSource;
class VehicleController;

class VehicleInputFeeder : public Component, public VehicleDriver {
    STUNT_COMPONENT(VehicleInputFeeder)
public:
    static void describe(ClassBuilder<VehicleInputFeeder>& c);

    // Boost input from a boost level: level × 2.5, kept within [1, 2.5].
    static constexpr float kBoostFactor = 2.5f, kBoostMin = 1.0f, kBoostMax = 2.5f;
    static float boostInputFor(float level);

    // Named device inputs the feeder reads.
    static constexpr const char* kTiltAxis = "tilt";
    static constexpr const char* kGamepadSteerAxis = "gamepad steer";
    static constexpr const char* kGamepadThrottleAxis = "gamepad throttle";
    static constexpr const char* kGamepadBrakeAxis = "gamepad brake";

    // The car; empty: the object tagged "Player".
    Handle<SceneObject> car;
    // The object whose first BoostSource asks for boosts; empty: no boost from the HUD.
    Handle<SceneObject> boostButton;
    // The driving controls' panel: its active buttons and wheels are the ones read.
    // Empty: every button and wheel that is up in the scene is read.
    Handle<SceneObject> controls;
    // Tilt of the device that gives full lock (the tilt axis runs -1..1).
    float tiltForFullLock = 0.5f;
    // Tilt below this is ignored, so a phone held nearly flat drives straight.
    float tiltDeadZone = 0.03f;

    VehicleController* vehicle() const;
    BoostSource* boostSource() const;

    void onFrame() override;
    void onDisabled() override;
    void drive(VehicleInputs& inputs, float dt) override;

private:
    struct Ramp {
        float value = 0;
        void step(bool held, float dt, float rise, float fall);
    };

    mutable Handle<SceneObject> found_;
    // The car this feeder took.
    Handle<VehicleController> driving_;
    Ramp keyThrottle_, keyBrake_, keyLeft_, keyRight_, keyHandbrake_;
};

}  // namespace platform
