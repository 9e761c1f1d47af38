/*
 * Formats a run's time and rating and fills the panel's labels with this run's figures beside the
 * best run's.
 */
#include "runs/RunResult.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/field_codec.h"

void RunResult::describe(platform::ClassBuilder<RunResult>& c) {
    c.field("thisTime", &RunResult::thisTime)
        .field("thisRating", &RunResult::thisRating)
        .field("bestCaption", &RunResult::bestCaption)
        .field("bestTime", &RunResult::bestTime)
        .field("bestRating", &RunResult::bestRating);
}

std::string RunResult::seconds(float s) { return fmt::format("{:.2f} s", s); }

// The rating is a fraction of 1, rounded to the nearest whole percent: 0.876 reads "RATING 88%".
std::string RunResult::rating(float r) { return fmt::format("RATING {}%", static_cast<int>(std::lround(r * 100))); }

void RunResult::show(const runs::RunOutcome& run, const runs::RunRecord* best, bool newBest) {
    // A label that is not set is passed over, so a panel may carry just some of the five.
    auto set = [](const platform::Handle<platform::TextLabel>& label, const std::string& text) {
        if (platform::TextLabel* l = label.get()) l->setText(text);
    };
    set(thisTime, seconds(run.lineSeconds));
    set(thisRating, rating(run.rating));
    set(bestCaption, newBest ? "NEW BEST!" : "BEST");
    // Set on both paths, so a panel shown again does not keep the earlier colour.
    if (platform::TextLabel* caption = bestCaption.get()) caption->setColor(newBest ? kNewBest : kBest);
    set(bestTime, best ? seconds(best->header.outcome.lineSeconds) : "-");
    set(bestRating, best ? rating(best->header.outcome.rating) : "");
}
