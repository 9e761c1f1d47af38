/*
 * Turns fingers on the screen into driving values: buttons that ramp between 0 and 1, and a wheel
 * whose angle follows the finger holding it. Pointer events record the fingers, and onFrame then
 * moves the values by the frame time. Buttons and wheels join DrivingControls when enabled, and
 * leave it and clear their state when disabled. SteeringModeControls runs after them in the frame
 * and shows or hides the steering controls to suit the chosen mode.
 */
#include "platform/vehicle/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/input/input_model.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_settings.h"

namespace platform {

// The match is exact, including case. None doubles as the failure result, which the check in
// TouchButton::describe refuses.
TouchRole parseTouchRole(std::string_view text) {
    if (text == "steerLeft") return TouchRole::SteerLeft;
    if (text == "steerRight") return TouchRole::SteerRight;
    if (text == "throttle") return TouchRole::Throttle;
    if (text == "brake") return TouchRole::Brake;
    if (text == "handbrake") return TouchRole::Handbrake;
    return TouchRole::None;
}

// ---------------------------------------------------------------- TouchButton

void TouchButton::describe(ClassBuilder<TouchButton>& c) {
    // Buttons ramp before the feeder reads them, so a press counts the same frame.
    c.order(-20).field("role", &TouchButton::role).check([](const TouchButton& b) -> std::string {
        return b.touchRole() != TouchRole::None ? ""
                                                : "a role \"steerLeft\", \"steerRight\", \"throttle\", \"brake\" "
                                                  "or \"handbrake\"";
    });
}

// Finger ids are kept as a set, not a count: a finger that both enters and presses is held once,
// and a second finger keeps the button down when the first leaves. Erasing an id that is not there
// does nothing.
void TouchButton::onPointerDown(const PointerEvent& e) { fingers_.insert(e.fingerId); }
void TouchButton::onPointerEnter(const PointerEvent& e) { fingers_.insert(e.fingerId); }
void TouchButton::onPointerExit(const PointerEvent& e) { fingers_.erase(e.fingerId); }
void TouchButton::onPointerUp(const PointerEvent& e) { fingers_.erase(e.fingerId); }

void TouchButton::onFrame() {
    const VehicleSettings& settings = engine().services().get<VehicleSettings>();
    const float dt = engine().clock().deltaTime();
    // The rates are per second: with a UIButtonSensitivity of 3, a 0.02 s frame adds 0.06, so a
    // full press takes about 17 frames. The clamp below stops the value at either end.
    value_ += held() ? dt * settings.UIButtonSensitivity : -dt * settings.UIButtonGravity;
    value_ = std::clamp(value_, 0.0f, 1.0f);
}

void TouchButton::onEnabled() { engine().services().get<DrivingControls>().buttons.add(*this); }

void TouchButton::onDisabled() {
    engine().services().get<DrivingControls>().buttons.remove(*this);
    // A hidden button cannot be held; it must not keep the car turning.
    fingers_.clear();
    value_ = 0;
}

// ---------------------------------------------------------------- SteeringWheel

void SteeringWheel::describe(ClassBuilder<SteeringWheel>& c) {
    c.order(-20)
        .field("maximumAngle", &SteeringWheel::maximumAngle)
        .field("releaseSpeed", &SteeringWheel::releaseSpeed)
        .check([](const SteeringWheel& w) -> std::string {
            // onFrame clamps the angle between -maximumAngle and maximumAngle, and std::clamp
            // needs the low bound not to exceed the high one.
            if (w.maximumAngle <= 0) return "a maximumAngle above 0";
            return w.releaseSpeed >= 0 ? "" : "a releaseSpeed that is not negative";
        });
}

Vec2 SteeringWheel::centre() const {
    if (auto* rect = getComponent<RectTransform>()) return rect->screenCenter();
    return Vec2(transform().position());
}

float SteeringWheel::fingerAngle(Vec2 position) const {
    const Vec2 d = position - centre();
    // Screen y grows upward, so atan2 grows counter-clockwise; a clockwise turn steers right.
    return -glm::degrees(std::atan2(d.y, d.x));
}

// Only the starting angle is noted, so grabbing the rim anywhere does not turn the wheel; later
// movement does. A second finger takes the wheel over from the first.
void SteeringWheel::onPointerDown(const PointerEvent& e) {
    finger_ = e.fingerId;
    lastFingerAngle_ = fingerAngle(e.position);
}

void SteeringWheel::onPointerUp(const PointerEvent& e) {
    // A finger that has already lost the wheel to another must not release it.
    if (e.fingerId == finger_) finger_ = -1;
}

void SteeringWheel::onFrame() {
    const float dt = engine().clock().deltaTime();
    if (finger_ >= 0) {
        const Touch* touch = nullptr;
        for (const Touch& t : engine().services().get<platform::InputModel>().touches())
            if (t.fingerId == finger_) touch = &t;
        // A touch that has ended or is no longer listed frees the wheel here, even if onPointerUp
        // has not been called.
        if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Cancelled) {
            finger_ = -1;
        } else {
            // From 179 to -179 degrees the raw difference is -358; adding 540 gives 182, and
            // taking off 180 leaves a step of 2.
            const float now = fingerAngle(touch->position);
            // The shorter way round, so crossing the back of the wheel does not jump a turn.
            float step = std::fmod(now - lastFingerAngle_ + 540.0f, 360.0f) - 180.0f;
            lastFingerAngle_ = now;
            // The excess past the stop is dropped, not stored: at a maximum of 200, 195 plus 10
            // gives 200, and turning back by 10 gives 190 at once.
            angle_ = std::clamp(angle_ + step, -maximumAngle, maximumAngle);
        }
    }
    if (finger_ < 0 && angle_ != 0) {
        // At 400 degrees per second a 0.02 s frame gives 8 degrees: -20 becomes -12, while 5 goes
        // straight to 0 instead of swinging past the middle.
        const float back = releaseSpeed * dt;
        angle_ = std::abs(angle_) <= back ? 0.0f : angle_ - std::copysign(back, angle_);
    }
    showAngle();
}

void SteeringWheel::onEnabled() { engine().services().get<DrivingControls>().wheels.add(*this); }

void SteeringWheel::onDisabled() {
    engine().services().get<DrivingControls>().wheels.remove(*this);
    finger_ = -1;
    angle_ = 0;
    showAngle();
}

void SteeringWheel::showAngle() {
    // A positive roll turns the picture counter-clockwise on screen.
    transform().setLocalEulerAngles({0, 0, -angle_});
}

// ---------------------------------------------------------------- SteeringModeControls

void SteeringModeControls::describe(ClassBuilder<SteeringModeControls>& c) {
    // After the controls have ramped, before the input feeder reads the panel, so a
    // control hidden this frame is not read.
    c.order(-11).field("controls", &SteeringModeControls::controls);
}

// With no mode recorded, the next onFrame applies the current one again, whatever happened to the
// controls meanwhile.
void SteeringModeControls::onEnabled() { shown_.reset(); }

void SteeringModeControls::onFrame() {
    const SteeringMode mode = engine().services().get<VehicleSettings>().steeringMode();
    if (shown_ != mode) show(mode);
}

void SteeringModeControls::show(SteeringMode mode) {
    SceneObject* panel = controls.get();
    // Returning before shown_ is set means the next frame tries again, so a panel that turns up
    // later still gets its mode.
    if (!panel) return;
    shown_ = mode;
    auto setShown = [](SceneObject& o, bool on) {
        if (o.activeSelf() != on) o.setActive(on);
    };
    for (SteeringWheel* w : panel->getComponentsInChildren<SteeringWheel>(true))
        setShown(w->object(), mode == SteeringMode::Wheel);
    for (TouchButton* b : panel->getComponentsInChildren<TouchButton>(true)) {
        const TouchRole role = b->touchRole();
        // Throttle, brake and handbrake buttons are left alone in every mode.
        if (role == TouchRole::SteerLeft || role == TouchRole::SteerRight)
            setShown(b->object(), mode == SteeringMode::Buttons);
    }
}

}  // namespace platform
