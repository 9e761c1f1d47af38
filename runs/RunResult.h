#pragma once
// On the completion panel, beside the star: this run's time to the finish line and its
// rating, and the level's best run's, with NEW BEST when this run became it.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/graphics.h"
#include "runs/run_file.h"

class RunResult : public platform::Component {
    STUNT_COMPONENT(RunResult)
public:
    static void describe(platform::ClassBuilder<RunResult>& c);

    static constexpr platform::Color kNewBest{1.0f, 0.82f, 0.2f, 1}, kBest{0.85f, 0.92f, 1.0f, 1};

    platform::Handle<platform::TextLabel> thisTime;
    platform::Handle<platform::TextLabel> thisRating;
    platform::Handle<platform::TextLabel> bestCaption;
    platform::Handle<platform::TextLabel> bestTime;
    platform::Handle<platform::TextLabel> bestRating;

    // Seconds as the panels and the level cards show a time: "24.72 s".
    static std::string seconds(float s);
    static std::string rating(float r);

    // This run as it ended; the level's best (null: none kept), and whether this run is it.
    void show(const runs::RunOutcome& run, const runs::RunRecord* best, bool newBest);
};
