#pragma once
// The on-screen driving controls. Each writes one value the input feeder reads: a
// button's value rises toward 1 while a finger holds it and falls back to 0 when it
// is let go, at the rates of the shared vehicle settings; the wheel turns with the
// finger that grabbed it and springs back to the middle when released.
#include <optional>
#include <set>
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/members.h"
#include "platform/vehicle/vehicle_settings.h"

namespace platform {

enum class TouchRole { None, SteerLeft, SteerRight, Throttle, Brake, Handbrake };

// "steerLeft", "steerRight", "throttle", "brake", "handbrake"; None for anything else.
TouchRole parseTouchRole(std::string_view text);

class TouchButton : public Component {
    STUNT_COMPONENT(TouchButton)
public:
    static void describe(ClassBuilder<TouchButton>& c);

    std::string role;  // see parseTouchRole

    TouchRole touchRole() const { return parseTouchRole(role); }
    bool held() const { return !fingers_.empty(); }
    // 0..1, ramped.
    float value() const { return value_; }

    bool receivesPointer() const override { return true; }
    // A finger that slides onto the button presses it, one that slides off lets go:
    // drivers rock a thumb between left and right without lifting it.
    void onPointerDown(const PointerEvent& e) override;
    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onFrame() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    std::set<int> fingers_;
    float value_ = 0;
};

class SteeringWheel : public Component {
    STUNT_COMPONENT(SteeringWheel)
public:
    static void describe(ClassBuilder<SteeringWheel>& c);

    // How far the wheel turns either way, degrees; full lock steers fully.
    float maximumAngle = 200;
    // How fast a released wheel returns to the middle, degrees per second.
    float releaseSpeed = 400;

    // -1 (full left) .. 1 (full right).
    float value() const { return maximumAngle > 0 ? angle_ / maximumAngle : 0.0f; }
    float angle() const { return angle_; }
    bool held() const { return finger_ >= 0; }

    bool receivesPointer() const override { return true; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onFrame() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    Vec2 centre() const;
    float fingerAngle(Vec2 position) const;
    void showAngle();

    int finger_ = -1;
    float angle_ = 0;
    float lastFingerAngle_ = 0;
};

// The on-screen controls that are up (enabled on an active object), in frame order: a
// run-wide service the controls join and leave themselves, for a feeder that reads
// every control of the scene.
class DrivingControls {
public:
    Members<TouchButton> buttons;
    Members<SteeringWheel> wheels;
};

// Shows the steering controls of the chosen steering mode among the children of
// `controls` (the wheel for the wheel mode, the steer buttons for the buttons mode,
// neither for tilt) and hides the others: on its first frame and whenever the player
// changes the mode. The one owner of which steering controls are up.
class SteeringModeControls : public Component {
    STUNT_COMPONENT(SteeringModeControls)
public:
    static void describe(ClassBuilder<SteeringModeControls>& c);

    // The driving controls' panel.
    Handle<SceneObject> controls;

    void onEnabled() override;
    void onFrame() override;

private:
    void show(SteeringMode mode);
    std::optional<SteeringMode> shown_;
};

}  // namespace platform
