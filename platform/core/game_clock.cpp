/*
 * Counts scaled and unscaled time from the frame lengths it is handed, and traces the time scale
 * when it really changes.
 */
#include "platform/core/game_clock.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/trace.h"

namespace platform {

void GameClock::setTimeScale(float scale) {
    scale = std::max(scale, 0.0f);
    if (scale == timeScale_) return;
    timeScale_ = scale;
    if (trace_) trace_->emit("timescale", {{"value", scale}});
}

void GameClock::advance(double unscaledSeconds) {
    // The cap comes before scaling: with the default maximum of 1/3 s and a scale of 0.5, a
    // two-second stall adds 1/6 s of scaled time.
    const double dt = std::clamp(unscaledSeconds, 0.0, static_cast<double>(maximumDelta_));
    ++frame_;
    unscaledDelta_ = static_cast<float>(dt);
    frameSeconds_ = dt;
    unscaledTime_ += dt;
    delta_ = static_cast<float>(dt * timeScale_);
    time_ += dt * timeScale_;
}

}  // namespace platform
