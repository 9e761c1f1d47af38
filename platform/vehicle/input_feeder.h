#pragma once
// Turns what the player does into the car's driving inputs. Every frame, while the car
// is under the player's control, it reads the steering source of the chosen mode
// (tilt, on-screen wheel or on-screen steer buttons), the on-screen throttle, brake
// and handbrake buttons, the keyboard and the gamepad, and writes the strongest of
// them into the car's inputs. The boost button's level becomes the boost input.
// The car reads only its inputs; it never knows who drove it.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {

class BoostSource;
class VehicleController;

class VehicleInputFeeder : public Component {
    STUNT_COMPONENT(VehicleInputFeeder)
public:
    static void describe(ClassBuilder<VehicleInputFeeder>& c);

    // Boost input from a boost level: level × 2.5, kept within [1, 2.5].
    static constexpr float kBoostFactor = 2.5f, kBoostMin = 1.0f, kBoostMax = 2.5f;
    static float boostInputFor(float level);
    // Switches every feeder of the scene on or off: off while a script or the
    // autopilot drives, so the player's idle controls do not write over them.
    static void setAllEnabled(Engine& engine, bool enabled);

    // Named device inputs the feeder reads.
    static constexpr const char* kTiltAxis = "tilt";
    static constexpr const char* kGamepadSteerAxis = "gamepad steer";
    static constexpr const char* kGamepadThrottleAxis = "gamepad throttle";
    static constexpr const char* kGamepadBrakeAxis = "gamepad brake";
    static constexpr const char* kBoostKey = "boost";

    // The car; empty: the object tagged "Player".
    Handle<SceneObject> car;
    // The object whose first BoostSource asks for boosts; empty: no boost from the HUD.
    Handle<SceneObject> boostButton;
    // The driving controls' panel: its buttons and wheels are the ones read, and the
    // steering controls of the modes not chosen are hidden. Empty: every active button
    // and wheel of the scene is read and none is hidden.
    Handle<SceneObject> controls;
    // Tilt of the device that gives full lock (the tilt axis runs -1..1).
    float tiltForFullLock = 0.5f;
    // Tilt below this is ignored, so a phone held nearly flat drives straight.
    float tiltDeadZone = 0.03f;

    VehicleController* vehicle() const;
    BoostSource* boostSource() const;

    void onFrame() override;

private:
    struct Ramp {
        float value = 0;
        void step(bool held, float dt, float rise, float fall);
    };
    void showModeControls();

    mutable Handle<SceneObject> found_;
    Ramp keyThrottle_, keyBrake_, keyLeft_, keyRight_, keyHandbrake_;
};

}  // namespace platform
