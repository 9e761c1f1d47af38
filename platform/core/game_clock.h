#pragma once
// The game clock. Scaled time follows the time scale (1 normal play, 0 frozen, between
// for slow motion); unscaled time is the run's own. Time is counted: the loop hands in
// each frame's unscaled delta, nothing here reads the system clock.
#include <cstdint>

namespace platform {

class Trace;

class GameClock {
public:
    explicit GameClock(const Trace* trace = nullptr) : trace_(trace) {}

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);

    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float deltaTime() const { return delta_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    // The last frame's unscaled length as it was counted, in full: a recorded run keeps
    // it so that its re-drive counts time exactly as the run did.
    double frameSeconds() const { return frameSeconds_; }
    std::uint64_t frameCount() const { return frame_; }

    // Long frames (a stall, a debugger) count as this much at most.
    void setMaximumDelta(float seconds) { maximumDelta_ = seconds; }

    // Starts a new frame that lasted `unscaledSeconds`.
    void advance(double unscaledSeconds);
    // Puts scaled and unscaled time where a recorded run found them, so that a re-drive
    // in a fresh engine rounds its sums of time as the run did.
    void setTimes(double time, double unscaledTime) {
        time_ = time;
        unscaledTime_ = unscaledTime;
    }

private:
    const Trace* trace_;
    float timeScale_ = 1.0f;
    double time_ = 0;
    double unscaledTime_ = 0;
    float delta_ = 0;
    float unscaledDelta_ = 0;
    double frameSeconds_ = 0;
    float maximumDelta_ = 1.0f / 3.0f;
    std::uint64_t frame_ = 0;
};

}  // namespace platform
