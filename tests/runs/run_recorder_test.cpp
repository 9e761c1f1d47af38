// The run of a mission is recorded as the car drove it: the inputs of every frame are
// the ones the car took, and the car took them quantised; the ignition is kept with its
// frame; the outcome is the mission's own.
#include <gtest/gtest.h>

#include "mission/GameManager.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "runs/run_archive.h"
#include "state/keys.h"
#include "tests/support/test_runtime.h"

namespace {

struct Drive {
    // What the car held after each frame while it was under the driver's control (a
    // rule that takes the car writes its hold after the car's own frame).
    std::vector<platform::VehicleInputs> taken;
    std::size_t controlled = 0;
    std::uint64_t ignitionFrame = 0;
};

// Level 1 from the gameplay scene: ignition after half a second, the autopilot from one
// second, until the mission ends.
Drive driveLevelOne(test::TestRuntime& rt, int tutorial = 1) {
    Drive d;
    rt.prefs().setInt(state::kCurrentLevel, 1);
    rt.prefs().setInt(state::kTutorial, tutorial);
    rt.engine().scenes().loadNow("_GamePlay");
    for (int frame = 0; frame < 60 * 60 && !GameManager::mc && !GameManager::mf; ++frame) {
        if (frame == 30) {
            d.ignitionFrame = rt.engine().clock().frameCount();
            GameManager::instance->StartEngine();
        }
        if (frame == 60) rt.engine().createObject("Autopilot").addComponent<platform::Autopilot>();
        rt.frames(1);
        if (auto* car = platform::findPlayerVehicle(rt.engine())) {
            d.taken.push_back(car->inputs);
            if (car->canControl) d.controlled = d.taken.size();
        }
    }
    return d;
}

TEST(RunRecorder, KeepsTheInputsTheCarTookInEveryFrameAndTheCarTookThemQuantised) {
    test::TestRuntime rt;
    const Drive drive = driveLevelOne(rt);
    ASSERT_TRUE(GameManager::mc) << "the autopilot finishes level 1";
    const runs::RunRecord* run = runs::archiveOf(rt.engine()).last();
    ASSERT_NE(run, nullptr);
    const runs::RunOutcome& o = run->header.outcome;
    EXPECT_EQ(o.result, runs::kCompleted);
    EXPECT_EQ(run->frames(), o.finishFrame + 1);
    EXPECT_EQ(run->frames(), drive.taken.size());
    EXPECT_GT(o.rating, 0.5f);
    EXPECT_EQ(o.rating, (o.health + o.timeLeft) * 0.5f);
    EXPECT_GT(o.lineSeconds, 10.0f);
    int moving = 0;
    ASSERT_GT(drive.controlled, 1000u);
    for (std::size_t i = 0; i < drive.controlled; ++i) {
        const platform::VehicleInputs& took = drive.taken[i];
        const platform::VehicleInputs kept = run->inputs[i].inputs();
        // The car drives on exactly what is kept.
        EXPECT_EQ(took.throttle, kept.throttle) << "frame " << i;
        EXPECT_EQ(took.steer, kept.steer) << "frame " << i;
        EXPECT_EQ(took.brake, kept.brake) << "frame " << i;
        moving += took.throttle > 0;
    }
    EXPECT_GT(moving, 600);
    // The call came between two frames, as a script's line does: after the frame the clock
    // counted then (the run's first frame is the process's first).
    ASSERT_EQ(run->actions.size(), 1u);
    EXPECT_EQ(run->actions[0].action, runs::Action::Ignition);
    EXPECT_EQ(run->actions[0].stage, runs::Stage::Between);
    EXPECT_EQ(run->actions[0].frame, drive.ignitionFrame - 1);
    EXPECT_EQ(run->header.level, 1);
    EXPECT_EQ(run->header.carName, "mustang");
    EXPECT_EQ(run->header.framesPerSecond, 60);
    ASSERT_GT(run->poses.size(), 30 * 20u);
    EXPECT_NEAR(run->poses[30].seconds, 1.0f, 1.0f / 60);
}

TEST(RunRecorder, RecordsNoRunWhileTheBoostTutorialIsToCome) {
    test::TestRuntime rt;
    rt.prefs().setInt(state::kCurrentLevel, 1);
    rt.prefs().setInt(state::kTutorial, 0);
    rt.engine().scenes().loadNow("_GamePlay");
    rt.frames(30);
    GameManager::instance->StartEngine();
    rt.frames(60 * 5);
    GameManager::instance->MissionFailedBecause("TIME OVER");
    rt.frames(2);
    EXPECT_EQ(runs::archiveOf(rt.engine()).last(), nullptr);
}

}  // namespace
