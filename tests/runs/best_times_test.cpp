// Best times where players look: the completion panel sets this run's time and rating
// beside the level's best, NEW BEST when this run became it, and each card of the level
// ring shows its best time under the star.
#include <gtest/gtest.h>

#include "platform/ui/graphics.h"
#include "runs/RunResult.h"
#include "runs/run_archive.h"
#include "tests/runs/run_fixture.h"

namespace {

std::string text(test::TestRuntime& rt, const std::string& path) {
    return rt.component<platform::TextLabel>(path).text;
}

TEST(BestTimes, TheCompletionPanelSetsThisRunBesideTheBestAndSaysNewBest) {
    test::TestRuntime rt;
    const std::string panel = "Canvas/MissionComplete/";
    test::startLevel(rt, 1);
    test::driveLevel(rt, 60, 60 * 60, [](int) {});
    ASSERT_TRUE(GameManager::mc);
    const runs::RunOutcome first = runs::archiveOf(rt.engine()).best(1, rt.engine().log())->header.outcome;
    const std::string firstTime = text(rt, panel + "ThisRun/Time");
    EXPECT_EQ(firstTime, RunResult::seconds(first.lineSeconds));
    EXPECT_EQ(text(rt, panel + "BestRun/Caption"), "NEW BEST!");
    EXPECT_EQ(text(rt, panel + "BestRun/Time"), firstTime);
    EXPECT_EQ(text(rt, panel + "ThisRun/Rating"), RunResult::rating(first.rating));

    // Setting off a second later: slower, rated lower, and the first run stays the best.
    test::startLevel(rt, 1);
    test::driveLevel(rt, 120, 60 * 60, [](int) {});
    ASSERT_TRUE(GameManager::mc);
    EXPECT_EQ(text(rt, panel + "BestRun/Caption"), "BEST");
    EXPECT_EQ(text(rt, panel + "BestRun/Time"), firstTime);
    EXPECT_NE(text(rt, panel + "ThisRun/Time"), firstTime);
    EXPECT_GT(std::stof(text(rt, panel + "ThisRun/Time")), std::stof(firstTime));
}

TEST(BestTimes, EachRingCardShowsItsBestTimeUnderTheStar) {
    test::TestRuntime rt;
    runs::RunArchive& archive = runs::archiveOf(rt.engine());
    runs::RunRecord run;
    run.header.level = 3;
    run.header.outcome = {"completed", "", 0, 0.8f, 0.9f, 0.7f, 31.25f};
    archive.offer(run, rt.engine().log());
    rt.engine().scenes().loadNow("_LevelScreen");
    rt.frames(2);
    EXPECT_EQ(text(rt, "RingView/Ring/Level3/Best"), "BEST 31.25 s");
    EXPECT_EQ(text(rt, "RingView/Ring/Level4/Best"), "");
}

}  // namespace
