#pragma once
// The driving inputs as a run keeps them: throttle and brake in 16 bits, the steering in
// 16 bits with its sign, the handbrake and the boost as a bit each. A car whose run is
// recorded drives on the quantised inputs themselves, so a replay that writes them back
// drives exactly what the car took.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/vehicle/vehicle_driver.h"

namespace platform {

struct QuantisedInputs {
    static constexpr std::uint8_t kHandbrake = 1, kBoost = 2;
    static constexpr float kPedalSteps = 65535, kSteerSteps = 32767;
    // A boost asked for is the full boost; the handbrake is on or off. Each switches at
    // half way, so a ramping button or key holds it about as long as it ramped.
    static constexpr float kHandbrakeOnFrom = 0.5f, kBoostOnFrom = 1.75f, kBoostOn = 2.5f;

    std::uint16_t throttle = 0;  // 0..1 in 65535 steps
    std::uint16_t brake = 0;
    std::int16_t steer = 0;  // -1..1 in 32767 steps either way
    std::uint8_t bits = 0;   // kHandbrake, kBoost

    bool operator==(const QuantisedInputs&) const = default;

    static QuantisedInputs of(const VehicleInputs& in) {
        auto pedal = [](float v) {
            return static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * kPedalSteps));
        };
        QuantisedInputs q;
        q.throttle = pedal(in.throttle);
        q.brake = pedal(in.brake);
        q.steer = static_cast<std::int16_t>(std::lround(std::clamp(in.steer, -1.0f, 1.0f) * kSteerSteps));
        q.bits = static_cast<std::uint8_t>((in.handbrake >= kHandbrakeOnFrom ? kHandbrake : 0) |
                                           (in.boost >= kBoostOnFrom ? kBoost : 0));
        return q;
    }

    VehicleInputs inputs() const {
        VehicleInputs in;
        in.throttle = static_cast<float>(throttle) / kPedalSteps;
        in.brake = static_cast<float>(brake) / kPedalSteps;
        in.steer = static_cast<float>(steer) / kSteerSteps;
        in.handbrake = (bits & kHandbrake) ? 1.0f : 0.0f;
        in.boost = (bits & kBoost) ? kBoostOn : 1.0f;
        return in;
    }
};

}  // namespace platform
