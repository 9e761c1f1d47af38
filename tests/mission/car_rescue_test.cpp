// No dead ends: a car that stands stuck, lies below the course or is on its roof is put
// back at the last safe point it passed, at rest and facing along the road; a car the
// player simply leaves standing is left alone, and the player may ask for the reset.
#include <gtest/gtest.h>

#include "mission/CarRescue.h"
#include "platform/input/input_model.h"
#include "tests/mission/mission_fixture.h"

namespace {

class CarRescueTest : public test::MissionTest {
public:
    CarRescue& rescue() { return rt.component<CarRescue>("gm"); }

    // Level 1 with the boost tutorial done, so the clock runs on after ignition.
    void begin() {
        prefs().setInt("tut", 1);
        start(1);
    }

    // Ignition, then the engine's starting phase.
    void drive() {
        gm().StartEngine();
        rt.seconds(1);
    }

    // Holds the car at `at` (as a wedge or a pit would) for up to `seconds`; returns the
    // seconds until it was put back, or -1.
    double holdAt(const platform::Vec3& at, double seconds, float roll = 0) {
        const std::size_t before = events("respawn").size();
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            car().transform().setPositionAndRotation(at, platform::quatFromEuler({0, 0, roll}));
            rt.frames(1);
            if (events("respawn").size() > before) return (frame + 1) / 60.0;
        }
        return -1;
    }
};

TEST_F(CarRescueTest, AStuckCarIsPromptedThenPutBackAtTheLastSafePointItPassed) {
    begin();
    drive();
    // Past the second safe point, then wedged with the throttle down.
    holdAt({0, 0.7f, 65}, 0.1);
    car().inputs.throttle = 1;
    const platform::Vec3 wedged{1, 0.7f, 80};
    EXPECT_LT(holdAt(wedged, CarRescue::kPromptAfter - 0.1), 0);
    EXPECT_FALSE(shown("Canvas/ResetPrompt"));
    EXPECT_LT(holdAt(wedged, 0.3), 0);
    EXPECT_TRUE(shown("Canvas/ResetPrompt")) << "the prompt shows while the car stands stuck";
    const double putBack = holdAt(wedged, 6);
    ASSERT_GT(putBack, 0);
    EXPECT_LT(CarRescue::kPromptAfter + 0.3 + putBack, 6.0) << "helped within 6 s of coming to rest";
    const auto respawn = events("respawn").back();
    EXPECT_EQ(respawn["reason"], "stuck");
    EXPECT_EQ(respawn["point"], 1);
    EXPECT_NEAR(respawn["position"][2].get<double>(), 60, 1e-6);
    EXPECT_EQ(car().transform().position(), platform::Vec3(0, 0.9f, 60));
    EXPECT_EQ(body().teleports(), 1) << "at rest where it was put";
    EXPECT_FALSE(shown("Canvas/ResetPrompt"));
}

TEST_F(CarRescueTest, WhatCountsAsStuck) {
    struct Case {
        const char* what;
        float throttle, brake, roll;
        bool rescued;
        const char* reason;
    };
    const Case cases[] = {
        {"left standing, no pedal down", 0, 0, 0, false, ""},
        {"reversing against a wall", 0, 1, 0, true, "stuck"},
        {"on its roof", 0, 0, 180, true, "overturned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        rt = test::TestRuntime();
        begin();
        drive();
        car().inputs.throttle = c.throttle;
        car().inputs.brake = c.brake;
        const double putBack = holdAt({0, 0.7f, 30}, 10, c.roll);
        EXPECT_EQ(putBack > 0, c.rescued);
        if (c.rescued) {
            EXPECT_EQ(events("respawn").back()["reason"], c.reason);
        }
    }
}

// The countdown of level 1 (90 s) runs out while the car has stood 3 s at one spot: the
// failure panel says whether the run was lost to being stuck or to the clock.
TEST_F(CarRescueTest, TimeRunningOutOnAStuckCarSaysStuck) {
    struct Case {
        const char* what;
        float throttle, roll;
        const char* reason;
    };
    const Case cases[] = {
        {"left standing, no pedal down", 0, 0, "TIME OVER"},
        {"wedged with the throttle down", 1, 0, "STUCK"},
        {"on its roof", 0, 180, "STUCK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        rt = test::TestRuntime();
        begin();
        drive();
        rt.seconds(90 - 1 - 3);
        car().inputs.throttle = c.throttle;
        EXPECT_LT(holdAt({0, 0.7f, 30}, 3.2, c.roll), 0) << "not yet put back";
        ASSERT_EQ(events("mission", "timeout").size(), 1u);
        rt.seconds(1.6);
        ASSERT_TRUE(shown("Canvas/MissionFail"));
        EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/FailReason").text, c.reason);
        EXPECT_EQ(events("mission", "failed")[0]["reason"], c.reason);
    }
}

TEST_F(CarRescueTest, ACarBelowTheCourseGoesBackEvenWhileItMoves) {
    begin();
    drive();
    holdAt({0, 3.6f, 112}, 0.1);  // on the raised road past the third point
    car().inputs.throttle = 1;
    // Driving along the floor of a pit under it.
    double putBack = -1;
    for (int frame = 0; frame < 300 && putBack < 0; ++frame) {
        car().transform().setPosition({0, 0.6f, 115 + frame * 0.2f});
        rt.frames(1);
        if (!events("respawn").empty()) putBack = (frame + 1) / 60.0;
    }
    ASSERT_GT(putBack, 0);
    EXPECT_NEAR(putBack, CarRescue::kBelowFor, 0.05);
    EXPECT_EQ(events("respawn").back()["reason"], "below");
    EXPECT_EQ(events("respawn").back()["point"], 2);
}

TEST_F(CarRescueTest, ACarFarOffAcrossTheOpenGroundGoesBack) {
    begin();
    drive();
    holdAt({0, 0.7f, 65}, 0.1);  // past the second point
    car().inputs.throttle = 1;
    // Beside the course, then far out across the ground, driving on all the while.
    double putBack = -1;
    for (int frame = 0; frame < 600 && putBack < 0; ++frame) {
        const float x = frame < 240 ? 20.0f : 45.0f;
        car().transform().setPosition({x, 0.7f, 70 + frame * 0.2f});
        rt.frames(1);
        if (!events("respawn").empty()) putBack = (frame + 1) / 60.0;
    }
    ASSERT_GT(putBack, 0);
    EXPECT_NEAR(putBack, 4 + CarRescue::kOffCourseFor, 0.05) << "not while it kept near the road";
    EXPECT_EQ(events("respawn").back()["reason"], "lost");
    EXPECT_EQ(events("respawn").back()["point"], 1);
}

TEST_F(CarRescueTest, ThePlayerMayAskOnlyWhileTheCarIsTheirsToDrive) {
    begin();
    auto& input = rt.engine().services().get<platform::InputModel>();
    auto press = [&] {
        input.queueKey(rescue().resetKey, true);
        rt.frames(1);
        input.queueKey(rescue().resetKey, false);
        rt.frames(1);
    };
    press();
    EXPECT_TRUE(events("respawn").empty()) << "before ignition";
    drive();
    holdAt({2, 0.7f, 40}, 0.1);
    press();
    ASSERT_EQ(events("respawn").size(), 1u);
    EXPECT_EQ(events("respawn").back()["reason"], "asked");
    EXPECT_EQ(events("respawn").back()["point"], 0);
    gm().pause();
    rt.frames(2);
    rescue().ResetCar();
    EXPECT_EQ(events("respawn").size(), 1u) << "not while paused";
}

}  // namespace
