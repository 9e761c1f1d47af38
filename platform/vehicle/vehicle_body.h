#pragma once
// What drives a car: Bullet's raycast vehicle in the game, a scripted body in unit
// tests. The controller hands it the driving inputs; it reports speed and gear.
#include "platform/core/math.h"

namespace platform {

struct DriveInputs {
    float throttle = 0;   // 0..1
    float brake = 0;      // 0..1
    float handbrake = 0;  // 0..1, locks the rear wheels
    float steer = 0;      // -1 (left) .. 1 (right)
    float boost = 1;      // drive force multiplier, 1..2.5, already 1 when no nitro is left
    bool engineRunning = false;
};

class VehicleBody {
public:
    virtual ~VehicleBody() = default;
    // The inputs in force until the next call.
    virtual void setInputs(const DriveInputs& inputs) = 0;
    // Signed speed along the car's forward axis, km/h (negative when reversing).
    virtual float forwardSpeedKmh() const = 0;
    virtual int gear() const = 0;  // -1 reverse, 0 neutral, 1.. forward
    virtual void setGear(int gear) = 0;
    virtual float engineRpm() const = 0;
    // Places the car, at rest, at a new pose (righting, level start).
    virtual void teleport(const Vec3& position, const Quat& rotation) = 0;
};

// A body whose speed a test sets; its pose is its object's transform.
class ScriptedBody final : public VehicleBody {
public:
    void setInputs(const DriveInputs& inputs) override { inputs_ = inputs; }
    float forwardSpeedKmh() const override { return speedKmh_; }
    int gear() const override { return gear_; }
    void setGear(int gear) override { gear_ = gear; }
    float engineRpm() const override { return inputs_.engineRunning ? 800.0f + 60.0f * speedKmh_ : 0.0f; }
    void teleport(const Vec3& position, const Quat& rotation) override {
        teleports_++;
        lastTeleport_ = position;
        lastRotation_ = rotation;
        speedKmh_ = 0;
    }

    void setSpeedKmh(float kmh) { speedKmh_ = kmh; }
    const DriveInputs& inputs() const { return inputs_; }
    int teleports() const { return teleports_; }
    Vec3 lastTeleport() const { return lastTeleport_; }
    Quat lastTeleportRotation() const { return lastRotation_; }

private:
    DriveInputs inputs_;
    float speedKmh_ = 0;
    int gear_ = 0;
    int teleports_ = 0;
    Vec3 lastTeleport_{0, 0, 0};
    Quat lastRotation_{1, 0, 0, 0};
};

}  // namespace platform
