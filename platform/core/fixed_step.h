#pragma once
// The fixed-step clock physics runs on: 120 steps per second of scaled time. A frozen
// clock owes no step, slow motion fewer; a long stall owes at most eight, so it cannot
// snowball into ever longer frames.
#include <algorithm>
#include <cmath>

namespace platform {

class FixedStep {
public:
    static constexpr double kStepSeconds = 1.0 / 120.0;
    static constexpr int kMaxStepsPerFrame = 8;

    // The steps owed after `scaledSeconds` more time; the remainder carries over.
    int stepsFor(double scaledSeconds) {
        if (scaledSeconds <= 0) return 0;
        accumulator_ += scaledSeconds;
        const int owed = static_cast<int>(std::floor(accumulator_ / kStepSeconds + 1e-6));
        accumulator_ = std::max(0.0, accumulator_ - owed * kStepSeconds);
        return std::min(owed, kMaxStepsPerFrame);
    }
    // A new scene starts its physics from a whole step.
    void reset() { accumulator_ = 0; }

private:
    double accumulator_ = 0;
};

}  // namespace platform
