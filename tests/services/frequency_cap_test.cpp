// The network's frequency setting for interstitials: which moment of a session gets no
// ad, and which cap says so.
#include "platform/ads/frequency_cap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ads::FrequencyCap;
using platform::ads::InterstitialCaps;

// A request at a placement, or a session event when `event` is set.
struct Step {
    double at;
    std::string placement;
    // Defaults to none, so a request can be written as just a time and a placement.
    std::string event = {};
};

// One session under one setting. `answers` has an entry per request and none for session events,
// so it can be shorter than `steps`.
struct CapCase {
    const char* name;
    InterstitialCaps caps;
    std::vector<Step> steps;
    // Per request: "show" or the cap that answered it with no ad.
    std::vector<std::string> answers;
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

// The shipped setting: two minutes apart, a drive between, a minute between pauses.
const InterstitialCaps kShipped{120, "drive", {{"pause", 60}}};
// This and the next two set a single rule, so a refusal can be traced to it.
const InterstitialCaps kSeconds{120, "", {}};
const InterstitialCaps kDrive{0, "drive", {}};
const InterstitialCaps kPause{0, "", {{"pause", 60}}};

// The time is only there for reading the session in order; it is not passed on to the cap.
Step drive(double at) { return {at, "", "drive"}; }

class InterstitialCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(InterstitialCap, AnswersEachRequest) {
    FrequencyCap cap;
    std::vector<std::string> answers;
    for (const Step& s : GetParam().steps) {
        if (!s.event.empty()) {
            cap.event(s.event);
            continue;
        }
        // Null means the ad may show; otherwise the name of the cap that refused.
        const char* capped = cap.request(GetParam().caps, s.placement, s.at);
        // Reported only for ads really shown, so a refusal does not restart the two minutes.
        if (!capped) cap.shown(s.at);
        answers.push_back(capped ? capped : "show");
    }
    EXPECT_EQ(answers, GetParam().answers);
}

// Limits are inclusive: after a show at 10, 129.9 is refused and 130 passes. A drive counts only
// after the last show, so the one at 5 does not help the request at 500. A refused pause still
// moves the pause clock: with the shipped setting, 100 is refused for the two minutes, 150 for
// being 50 seconds after that pause, and 220 shows, 70 seconds after the last.
INSTANTIATE_TEST_SUITE_P(
    Rules, InterstitialCap,
    ::testing::Values(
        CapCase{
            "NothingSetCapsNothing", {}, {{0, "levelStart"}, {0.1, "pause"}, {0.2, "pause"}}, {"show", "show", "show"}},
        CapCase{"TheFirstOfASessionShows", kShipped, {{0, "pause"}}, {"show"}},
        CapCase{"TwoMinutesApartCountFromTheLastShown",
                kSeconds,
                {{10, "levelStart"}, {129.9, "levelEnd"}, {130, "levelEnd"}, {200, "pause"}},
                {"show", "minSecondsBetweenShows", "show", "minSecondsBetweenShows"}},
        CapCase{"ADriveMustComeBetweenTwo",
                kDrive,
                {drive(5), {10, "levelStart"}, {500, "levelEnd"}, drive(501), {502, "levelStart"}, {503, "levelEnd"}},
                {"show", "eventBetweenShows", "show", "eventBetweenShows"}},
        CapCase{"AnotherEventIsNoDrive",
                kDrive,
                {{0, "levelStart"}, {1, "", "menu"}, {300, "levelStart"}},
                {"show", "eventBetweenShows"}},
        CapCase{"APauseWithinAMinuteOfTheLastPause",
                kPause,
                {{0, "pause"}, {59.9, "pause"}, {120, "pause"}, {180, "pause"}},
                {"show", "minSecondsBetweenRequests", "show", "show"}},
        CapCase{"APauseTurnedDownStillCountsAsTheLast",
                kShipped,
                {{0, "levelStart"}, drive(5), {100, "pause"}, {150, "pause"}, {220, "pause"}},
                {"show", "minSecondsBetweenShows", "minSecondsBetweenRequests", "show"}},
        CapCase{"ThePausesCapLeavesTheOtherPlacements",
                kPause,
                {{0, "pause"}, {10, "levelEnd"}, {20, "levelStart"}},
                {"show", "show", "show"}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
