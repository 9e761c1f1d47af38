/*
 * Gathers keys, gamepad, touch controls and tilt into one set of driving inputs in two stages.
 * onFrame() advances the key ramps and settles which car this feeder holds, registering itself as
 * driver when that car has none. drive() then merges the ramp values with the devices' current
 * state and overwrites the inputs it is given. The ramps and the held car are the state the stages
 * share, so a key press reaches drive() only once onFrame() has stepped its ramp.
 */
#include "platform/vehicle/input_feeder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/input/input_model.h"
#include "platform/vehicle/boost_source.h"
#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"

namespace platform {

void VehicleInputFeeder::describe(ClassBuilder<VehicleInputFeeder>& c) {
    // After the on-screen controls have ramped, before the car hands its inputs on.
    c.order(-10)
        .field("car", &VehicleInputFeeder::car)
        .field("boostButton", &VehicleInputFeeder::boostButton)
        .field("controls", &VehicleInputFeeder::controls)
        .field("tiltForFullLock", &VehicleInputFeeder::tiltForFullLock)
        .field("tiltDeadZone", &VehicleInputFeeder::tiltDeadZone)
        .check([](const VehicleInputFeeder& f) -> std::string {
            // Together the two conditions keep tiltForFullLock - tiltDeadZone positive, which
            // drive() divides by.
            if (f.tiltForFullLock <= 0) return "a tiltForFullLock above 0";
            return f.tiltDeadZone >= 0 && f.tiltDeadZone < f.tiltForFullLock
                       ? ""
                       : "a tiltDeadZone from 0 up to below tiltForFullLock";
        });
}

// A level of 0 still gives 1, the neutral multiplier; 0.6 gives 1.5, and 1 or more gives 2.5.
float VehicleInputFeeder::boostInputFor(float level) { return std::clamp(level * kBoostFactor, kBoostMin, kBoostMax); }

// Rates are per second: with rise 4 and dt 0.1 a held key gains 0.4 a frame and reaches 1 on the
// third, the clamp cutting off the excess.
void VehicleInputFeeder::Ramp::step(bool held, float dt, float rise, float fall) {
    value = std::clamp(value + (held ? dt * rise : -dt * fall), 0.0f, 1.0f);
}

// An assigned car is final: if it has no VehicleController the result is null, with no fallback to
// the tag. The tagged object is cached and searched for again only when it is gone, inactive or
// being destroyed.
VehicleController* VehicleInputFeeder::vehicle() const {
    if (SceneObject* o = car.get()) return o->getComponent<VehicleController>();
    if (!found_ || !found_->activeInHierarchy() || found_->isBeingDestroyed()) {
        SceneObject* player = engine().findWithTag("Player");
        found_ = player ? player->handle() : Handle<SceneObject>();
    }
    return found_ ? found_->getComponent<VehicleController>() : nullptr;
}

BoostSource* VehicleInputFeeder::boostSource() const {
    SceneObject* o = boostButton.get();
    if (!o) return nullptr;
    // The cast matches any component deriving from BoostSource; the first in component order wins.
    for (auto& comp : o->components())
        if (auto* source = dynamic_cast<BoostSource*>(comp.get())) return source;
    return nullptr;
}

namespace {

// The strongest of two steering values: the one further from the middle.
float strongerSteer(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }

// A given panel limits the search to its children; otherwise the registered controls are filtered
// to those active and enabled.
template <class T>
std::vector<T*> controlsOf(const Members<T>& up, SceneObject* panel) {
    if (panel) return panel->getComponentsInChildren<T>();
    std::vector<T*> out;
    for (T* t : up)
        if (t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

}  // namespace

void VehicleInputFeeder::onFrame() {
    const VehicleSettings& settings = engine().services().get<VehicleSettings>();
    const InputModel& in = engine().services().get<platform::InputModel>();
    const float dt = engine().clock().deltaTime();
    const float rise = settings.UIButtonSensitivity, fall = settings.UIButtonGravity;

    // Keys ramp like the on-screen buttons, so a tap steers a little, not to full lock.
    keyThrottle_.step(in.key("up") || in.key("w"), dt, rise, fall);
    keyBrake_.step(in.key("down") || in.key("s"), dt, rise, fall);
    keyLeft_.step(in.key("left") || in.key("a"), dt, rise, fall);
    keyRight_.step(in.key("right") || in.key("d"), dt, rise, fall);
    keyHandbrake_.step(in.key("space"), dt, rise, fall);

    // The player drives the player's car whenever nobody else does.
    VehicleController* vc = vehicle();
    // The previous car is let go before the new one is taken, so switching cars does not leave
    // this feeder driving both.
    if (VehicleController* left = driving_.get(); left && left != vc) left->releaseDriver(*this);
    driving_ = vc ? vc->handleAs<VehicleController>() : Handle<VehicleController>();
    // Tested again each frame, so the car is picked up once another driver lets go, and a present
    // driver is never displaced.
    if (vc && !vc->driver()) vc->setDriver(this);
}

void VehicleInputFeeder::onDisabled() {
    if (VehicleController* vc = driving_.get()) vc->releaseDriver(*this);
    driving_.reset();
}

// The time step is unused because the ramps advance in onFrame(); calling this twice in a frame
// does not move them twice.
void VehicleInputFeeder::drive(VehicleInputs& out, float) {
    const VehicleSettings& settings = engine().services().get<VehicleSettings>();
    const InputModel& in = engine().services().get<platform::InputModel>();
    const DrivingControls& up = engine().services().get<DrivingControls>();
    const SteeringMode mode = settings.steeringMode();
    float throttle = std::max(keyThrottle_.value, std::clamp(in.axis(kGamepadThrottleAxis), 0.0f, 1.0f));
    float brake = std::max(keyBrake_.value, std::clamp(in.axis(kGamepadBrakeAxis), 0.0f, 1.0f));
    float handbrake = keyHandbrake_.value;
    // Left and right held together cancel by their ramps: 0.8 right and 0.3 left steer 0.5.
    float steer = strongerSteer(keyRight_.value - keyLeft_.value, std::clamp(in.axis(kGamepadSteerAxis), -1.0f, 1.0f));

    float buttonsLeft = 0, buttonsRight = 0;
    // Read in all steering modes, since the pedals and handbrake are here too; the two steer
    // values count only in Buttons mode.
    for (TouchButton* b : controlsOf(up.buttons, controls.get())) {
        switch (b->touchRole()) {
            case TouchRole::Throttle:
                throttle = std::max(throttle, b->value());
                break;
            case TouchRole::Brake:
                brake = std::max(brake, b->value());
                break;
            case TouchRole::Handbrake:
                handbrake = std::max(handbrake, b->value());
                break;
            case TouchRole::SteerLeft:
                buttonsLeft = std::max(buttonsLeft, b->value());
                break;
            case TouchRole::SteerRight:
                buttonsRight = std::max(buttonsRight, b->value());
                break;
            case TouchRole::None:
                break;
        }
    }
    switch (mode) {
        case SteeringMode::Buttons:
            steer = strongerSteer(steer, buttonsRight - buttonsLeft);
            break;
        case SteeringMode::Wheel:
            for (SteeringWheel* w : controlsOf(up.wheels, controls.get())) steer = strongerSteer(steer, w->value());
            break;
        case SteeringMode::Tilt: {
            const float tilt = std::clamp(in.axis(kTiltAxis), -1.0f, 1.0f);
            // Subtracting the dead zone lets steering grow from zero at its edge instead of
            // jumping. With the defaults, a tilt of -0.265 leaves 0.235 of a 0.47 span, so it
            // steers -0.5.
            const float beyond = std::max(0.0f, std::abs(tilt) - tiltDeadZone);
            const float tiltSteer =
                std::copysign(std::min(1.0f, beyond / std::max(1e-3f, tiltForFullLock - tiltDeadZone)), tilt);
            steer = strongerSteer(steer, tiltSteer);
            break;
        }
    }

    out.throttle = throttle;
    out.brake = brake;
    out.handbrake = handbrake;
    out.steer = std::clamp(steer, -1.0f, 1.0f);

    float level = 0;
    // The boost key and the pad's boost button press the boost button (a `KeyButton`),
    // so they keep its double-tap and nitro rules; nothing else boosts.
    if (const BoostSource* source = boostSource()) level = source->boostLevel();
    // Without a boost source the level stays 0 and the car gets the neutral 1.
    out.boost = boostInputFor(level);
}

}  // namespace platform
