#pragma once
// Drives a car on the inputs a run recorded, one for each frame of the run: frame i of
// the run (counted from `firstFrame` of the clock) gets sample i, and past the last
// sample the last holds. Written back from their quantised form, they are exactly what
// the car took when the run was driven.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/game_clock.h"
#include "platform/vehicle/quantised_inputs.h"
#include "platform/vehicle/vehicle_driver.h"

namespace platform {

class ReplayDriver final : public VehicleDriver {
public:
    ReplayDriver(const GameClock& clock, std::uint64_t firstFrame, std::vector<QuantisedInputs> samples)
        : clock_(clock), firstFrame_(firstFrame), samples_(std::move(samples)) {}

    void drive(VehicleInputs& in, float) override {
        driven_ = clock_.frameCount();
        in = at(driven_);
    }
    // The car is taken (the finish, a gate, a wreck): what the run's car held at its
    // next frame goes in now, as the run's own driver handed over then.
    void handOver(VehicleInputs& in) override {
        in = at(driven_ == clock_.frameCount() ? driven_ + 1 : clock_.frameCount());
    }

private:
    VehicleInputs at(std::uint64_t frame) const {
        if (samples_.empty()) return {};
        const std::uint64_t i = frame > firstFrame_ ? frame - firstFrame_ : 0;
        return samples_[std::min<std::uint64_t>(i, samples_.size() - 1)].inputs();
    }

    const GameClock& clock_;
    std::uint64_t firstFrame_;
    std::vector<QuantisedInputs> samples_;
    std::uint64_t driven_ = 0;
};

}  // namespace platform
