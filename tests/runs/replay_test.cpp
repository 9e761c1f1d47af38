// REPLAY on the end panels drives the last run again through the real simulation: the
// run's own inputs and frame lengths, the chase camera with cuts to the orbit and the low
// camera, an overlay that keeps the display out of sight and touch, and the panel back
// at the end, nothing earned twice. SKIP goes to the end at once, with the run's figures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <set>

#include "platform/ui/graphics.h"
#include "platform/ui/ui_layers.h"
#include "runs/ReplayDirector.h"
#include "runs/RunResult.h"
#include "runs/run_archive.h"
#include "runs/run_timeline.h"
#include "tests/runs/run_fixture.h"
#include "tests/support/prefs_dir.h"

namespace {

// Frames as a window ticks them while a run is re-driven.
void replayFrames(
    test::TestRuntime& rt, int n, const std::function<void()>& each = [] {}) {
    for (int i = 0; i < n; ++i) {
        rt.engine().tick(runs::RunTimeline::nextFrameSeconds(rt.engine()).value_or(1.0 / 60));
        each();
    }
}

struct Finished {
    runs::RunOutcome outcome;
    int cash = 0;
};

Finished finishLevelOne(test::TestRuntime& rt) {
    test::startLevel(rt, 1);
    test::driveLevel(rt, 60, 60 * 60, [](int) {});
    EXPECT_TRUE(GameManager::mc);
    rt.frames(10);
    return {runs::archiveOf(rt.engine()).last()->header.outcome, rt.prefs().getInt(state::kCash)};
}

TEST(Replay, TheLastRunDrivesAgainToItsEndWithCameraCutsAndThePanelBack) {
    test::TestRuntime rt;
    const Finished run = finishLevelOne(rt);
    ASSERT_TRUE(rt.object("Canvas/MissionComplete/Replay").activeSelf());
    rt.component<ReplayDirector>("gm").watch();
    // The scene loads as this frame ends; the run's first frame is the next.
    rt.frames(1);
    ASSERT_NE(runs::archiveOf(rt.engine()).replay(), nullptr);
    replayFrames(rt, 1);
    EXPECT_TRUE(rt.object("Canvas/ReplayOverlay").activeSelf());
    // The overlay is the dialog on top: the display under it is out of sight and touch.
    EXPECT_EQ(platform::uiLayers(rt.engine()).modal,
              rt.object("Canvas/ReplayOverlay").getComponent<platform::ModalPanel>());
    std::set<ReplayDirector::Shot> shots;
    replayFrames(rt, static_cast<int>(run.outcome.finishFrame) + 60,
                 [&] { shots.insert(rt.component<ReplayDirector>("gm").shot()); });
    const std::optional<runs::RunOutcome>& again = runs::archiveOf(rt.engine()).replayOutcome();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->result, run.outcome.result);
    EXPECT_EQ(again->finishFrame, run.outcome.finishFrame);
    EXPECT_NEAR(again->rating, run.outcome.rating, 1e-4);
    // The clock goes on from where the last scene left it, so the countdown's rounding
    // may differ in the last bits (a fresh engine, as verify-run's, starts where the run did).
    EXPECT_NEAR(again->lineSeconds, run.outcome.lineSeconds, 1e-4);
    EXPECT_EQ(shots, (std::set{ReplayDirector::Shot::Chase, ReplayDirector::Shot::Orbit, ReplayDirector::Shot::Low}));
    EXPECT_FALSE(rt.object("Canvas/ReplayOverlay").activeSelf());
    EXPECT_TRUE(rt.object("Canvas/MissionComplete").activeInHierarchy());
    EXPECT_TRUE(rt.component<platform::ChaseCamera>("MainCamera").enabled());
    EXPECT_EQ(rt.prefs().getInt(state::kCash), run.cash) << "a replay earns nothing";
}

TEST(Replay, SkipShowsTheRunsEndPanelWithItsFigures) {
    test::TestRuntime rt;
    const Finished run = finishLevelOne(rt);
    rt.component<ReplayDirector>("gm").watch();
    replayFrames(rt, 300);
    EXPECT_FALSE(rt.object("Canvas/MissionComplete").activeInHierarchy());
    rt.component<ReplayDirector>("gm").skip();
    rt.frames(2);
    EXPECT_TRUE(rt.object("Canvas/MissionComplete").activeInHierarchy());
    EXPECT_FALSE(rt.object("Canvas/ReplayOverlay").activeSelf());
    EXPECT_EQ(rt.engine().clock().timeScale(), 0);
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/MissionComplete/ThisRun/Time").text,
              RunResult::seconds(run.outcome.lineSeconds));
    EXPECT_FLOAT_EQ(rt.component<platform::FillImage>("Canvas/MissionComplete/Star").fillAmount(), run.outcome.rating);
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/MissionComplete/Rating").text,
              "RATING " + std::to_string(static_cast<int>(std::lround(run.outcome.rating * 100))) + "%");
    EXPECT_EQ(rt.prefs().getInt(state::kCash), run.cash);
}

TEST(Replay, NoReplayIsOfferedWithoutARunToWatch) {
    // With the boost tutorial still to come nothing is recorded.
    test::TestRuntime rt;
    rt.prefs().setInt(state::kCurrentLevel, 1);
    rt.prefs().setInt(state::kTutorial, 0);
    rt.engine().scenes().loadNow("_GamePlay");
    rt.frames(2);
    GameManager::instance->MissionFailedBecause("TIME OVER");
    rt.frames(120);
    EXPECT_TRUE(rt.object("Canvas/MissionFail").activeInHierarchy());
    EXPECT_FALSE(rt.object("Canvas/MissionFail/Replay").activeSelf());
}

TEST(Replay, PlayRefusesABadRunFileBeforeOpeningAWindow) {
    const std::filesystem::path file = test::tempFolder("stuntrun-bad-replay.run");
    std::ofstream(file) << "not a run";
    const int status =
        std::system((std::string(STUNT_BINARY) + " play --replay " + file.string() + " 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::filesystem::remove(file);
}

}  // namespace
