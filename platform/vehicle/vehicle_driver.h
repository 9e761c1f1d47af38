#pragma once
// Who drives a car. A car has one driver at a time (VehicleController::setDriver): the
// player's controls (VehicleInputFeeder), the autopilot, a script's held inputs, or,
// once a game rule has taken the car from its driver (the finish, a speed gate, a
// wreck), its brakes. In its own frame the car asks its driver for the moment's inputs
// and hands them to its body; nobody else writes them. A replay or a ghost is one more
// driver.
#include <optional>

namespace platform {

// What a car is told to do at this moment.
struct VehicleInputs {
    float throttle = 0;   // 0..1
    float brake = 0;      // 0..1; held at a standstill it selects reverse
    float handbrake = 0;  // 0..1
    float steer = 0;      // -1 full lock left .. 1 full lock right
    float boost = 1;      // 1 (none) .. 2.5
};

class VehicleDriver {
public:
    virtual ~VehicleDriver() = default;
    // Writes this moment's inputs; what a driver leaves alone keeps its value.
    virtual void drive(VehicleInputs& inputs, float dt) = 0;
    // The car is being taken from this driver: what it has decided and the car has not
    // taken yet goes in now (the autopilot decides after the car has moved, for the
    // car's next frame).
    virtual void handOver(VehicleInputs&) {}
};

// Hears the inputs a car takes in each of its frames, after its driver wrote them and
// before the nitro and the body use them, and may change them: a run's recorder keeps
// them quantised, so that a replay drives exactly what it heard.
class VehicleInputTap {
public:
    virtual ~VehicleInputTap() = default;
    virtual void took(VehicleInputs& inputs) = 0;
};

// Some of the inputs, each either set or left alone.
struct InputChanges {
    std::optional<float> throttle, brake, handbrake, steer, boost;

    void applyTo(VehicleInputs& in) const {
        if (throttle) in.throttle = *throttle;
        if (brake) in.brake = *brake;
        if (handbrake) in.handbrake = *handbrake;
        if (steer) in.steer = *steer;
        if (boost) in.boost = *boost;
    }
    // Takes on the inputs `other` sets.
    void merge(const InputChanges& other) {
        if (other.throttle) throttle = other.throttle;
        if (other.brake) brake = other.brake;
        if (other.handbrake) handbrake = other.handbrake;
        if (other.steer) steer = other.steer;
        if (other.boost) boost = other.boost;
    }
    void clear() { *this = {}; }
};

// Holds the inputs it was given until they are changed; the others stay as the last
// driver left them. A script drives this way, and so do a car's brakes once a game rule
// has taken the car (the handbrake on, the throttle shut, the wheel at the finish's lock).
class HoldingDriver final : public VehicleDriver {
public:
    InputChanges held;
    void drive(VehicleInputs& in, float) override { held.applyTo(in); }
    void handOver(VehicleInputs& in) override { held.applyTo(in); }
};

}  // namespace platform
