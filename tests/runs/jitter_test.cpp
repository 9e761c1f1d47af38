// A window's frames vary in length; a run recorded so re-drives all the same, the rule
// that takes the car at the finish included (its brakes hold figures of their own, which
// the re-driven car takes quantised as the run's car did).
#include <gtest/gtest.h>

#include <random>

#include "app/verify_run.h"
#include "runs/run_archive.h"
#include "tests/runs/run_fixture.h"

namespace {

TEST(ReDrive, RunsOfFramesOfVaryingLengthDriveAgainToTheSameEnd) {
    for (int seed = 1; seed <= 8; ++seed) {
        test::TestRuntime rt;
        test::startLevel(rt, 1);
        std::mt19937 rng(static_cast<unsigned>(seed));
        // From a frame shorter than a physics step (none owed) to a slow one of two.
        std::uniform_real_distribution<double> frame(0.006, 0.03);
        for (int i = 0; i < 60 * 60 && !GameManager::mc && !GameManager::mf; ++i) {
            if (i == 30) GameManager::instance->StartEngine();
            if (i == 60) rt.engine().createObject("Autopilot").addComponent<platform::Autopilot>();
            rt.engine().tick(frame(rng));
        }
        const runs::RunRecord* run = runs::archiveOf(rt.engine()).last();
        ASSERT_NE(run, nullptr) << "seed " << seed;
        ASSERT_GT(run->frameLengths.size(), 1000u);
        const runs::RunOutcome again = app::redrive(*run);
        EXPECT_EQ(again.result, runs::kCompleted) << "seed " << seed;
        EXPECT_EQ(again.finishFrame, run->header.outcome.finishFrame) << "seed " << seed;
        EXPECT_EQ(again.rating, run->header.outcome.rating) << "seed " << seed;
        EXPECT_TRUE(again == run->header.outcome) << "seed " << seed;
    }
}

}  // namespace
