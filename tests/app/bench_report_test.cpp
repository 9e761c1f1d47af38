// The peers' own reports as `stuntrun bench` reads them, and the verdict of a goal set
// against a peer's figure.
#include "app/bench_report.h"

#include <gtest/gtest.h>

namespace {

// Hands captured console text and plain figures to the report functions, so no peer program has to
// run. The parsers pick one kind of line out of the log and return an optional, empty when the
// figure is not there. The verdict divides our figure by the peer's and compares the ratio with
// the goal.
TEST(BenchPeerReports, SuperTuxKartsTimedRaceGivesItsFrameRateAndLength) {
    // As it prints it to a pipe: colour codes around each log line, other lines between.
    const std::string log =
        "\x1b[0;;m\x1b[2;37m[verbose  ] main: Profiling: 3 seconds.\n"
        "\x1b[0;;m\x1b[0m[info   ] Track: Overall scene complexity estimated at 156\n"
        "\x1b[0;;m\x1b[2;37m[verbose  ] profile: Number of frames: 362 time 9.248000, Average FPS: 39.143597\n"
        "\x1b[0;;m\x1b[2;37m[verbose  ] profile: Average # drawn nodes           0.000000 k\n";
    const auto report = app::parseStkProfile(log);
    ASSERT_TRUE(report);
    EXPECT_DOUBLE_EQ(report->fps, 39.143597);
    EXPECT_DOUBLE_EQ(report->raceSeconds, 9.248);

    // No text, a race of 0 frames and a line cut off before its rate must give nothing, not a rate
    // of 0.
    for (const std::string broken : {"", "profile: Number of frames: 0 time 0.000000, Average FPS: 0.000000",
                                     "profile: Number of frames: 362 time 9.2"})
        EXPECT_FALSE(app::parseStkProfile(broken)) << broken;
}

TEST(BenchPeerReports, TorcsRaceLengthIsItsLastLapsSimTime) {
    const std::string log =
        "/tmp/h/.torcs created, copying/linking game data\n"
        "Sim Time:    46.56 [s], Leader Laps:    1, Leader Distance:    2.058 [km]\n"
        "Sim Time:    89.63 [s], Leader Laps:    2, Leader Distance:    4.115 [km]\n"
        "Sim Time:   132.70 [s], Leader Laps:    3, Leader Distance:    6.173 [km]\n";
    // The times count from the start of the race, so the last line, not a sum, is its length.
    EXPECT_EQ(app::parseTorcsSimSeconds(log), 132.70);
    EXPECT_FALSE(app::parseTorcsSimSeconds("TORCS location not found\n"));
}

TEST(BenchPeerReports, RatioGoalsAreJudgedOnlyWhenThePeerRan) {
    const struct {
        std::optional<double> ours, peer;
        double goal;
        bool installed;
        std::string verdict;
    } cases[] = {
        {64, 32, 2, true, "2.00x met"},
        {64, 55, 2, true, "1.16x MISSED"},
        {36, 19, 2.5, true, "1.89x MISSED"},
        {64, std::nullopt, 2, true, "(peer failed)"},
        {std::nullopt, 55, 2, true, "not measured"},
        {64, std::nullopt, 2, false, "(no peer here)"},
    };
    // 64 / 32 is exactly the goal of 2 and counts as met; 64 / 55 = 1.16 does not. With no peer
    // figure, installed decides between a failed and an absent peer.
    for (const auto& c : cases) EXPECT_EQ(app::ratioVerdict(c.ours, c.peer, c.goal, c.installed), c.verdict);
}

}  // namespace
