// Whole missions, headless, with the real physics: the autopilot finishes each level,
// a car driven flat out into the hazards is wrecked, and a car left standing runs out
// of time.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "builder/gameplay_scene.h"
#include "mission/GameManager.h"
#include "tests/support/run_binary.h"

namespace {

std::string mission(int level, const std::string& driving) {
    return fmt::format(
        "at 0 prefs int currentlevel {0}\nat 0 prefs int unlockedlevel {0}\nat 0 prefs int cash 500\n"
        "at 0 prefs int tut 1\nat 0.5 call GameManager StartEngine\n{1}",
        level, driving);
}

class AutopilotFinishes : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotFinishes, TheLevelAndStoresItsRatingUnlockAndReward) {
    const int level = GetParam();
    const auto t = test::runHeadless(fmt::format("level{}", level), mission(level, "at 1 autopilot on\n"),
                                     "--scene _GamePlay --seconds 90");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const auto* done = t.first("mission", "completed");
    ASSERT_NE(done, nullptr) << "no completion; failures: " << t.named("mission", "failed").size();
    EXPECT_TRUE(t.named("mission", "failed").empty());
    EXPECT_EQ((*done)["level"], level);
    const int reward = GameManager::kLevelRewards[static_cast<std::size_t>(level - 1)];
    EXPECT_EQ((*done)["reward"], reward);

    const auto* star = t.lastWrite(fmt::format("star{}", level));
    ASSERT_NE(star, nullptr);
    EXPECT_GT((*star)["value"].get<float>(), 0.0f);
    EXPECT_LE((*star)["value"].get<float>(), 1.0f);
    EXPECT_EQ((*t.lastWrite("unlockedlevel"))["value"], level + 1);
    EXPECT_EQ((*t.lastWrite("cash"))["value"], 500 + reward);
    // The explicit save lies between the unlock and the reward.
    const int saveFrame = (*t.first("save"))["frame"];
    EXPECT_EQ(saveFrame, (*done)["frame"].get<int>());
    // Frozen a tenth of a second after completion.
    bool frozen = false;
    for (auto& e : t.named("timescale"))
        if (e["value"] == 0.0 && !frozen) {
            frozen = true;
            EXPECT_NEAR(e["t"].get<double>() - (*done)["t"].get<double>(), 0.1, 1.0 / 60 + 1e-6);
        }
    EXPECT_TRUE(frozen);
    EXPECT_EQ(t.first("end")->at("prefs")["unlockedlevel"], level + 1);
    // The display goes as the car passes the finish, before it has come to rest.
    int hiddenAt = -1;
    for (auto& e : t.named("active"))
        if (e["path"] == "Canvas/GamePlayUI" && e["value"] == false && hiddenAt < 0) hiddenAt = e["frame"];
    EXPECT_GE(hiddenAt, 0);
    EXPECT_LT(hiddenAt, (*done)["frame"].get<int>());

    // Each slow-motion zone over a jump: the time scale falls, then comes back to exactly
    // 1 before the next zone and before the finish.
    std::ifstream courses(STUNT_CONTENT_DIR "/courses/levels.json");
    const auto data = nlohmann::json::parse(courses);
    std::size_t zones = 0;
    for (const auto& piece : data["levels"][static_cast<std::size_t>(level - 1)]["pieces"])
        if (piece[0] == "zone") ++zones;
    std::size_t dips = 0;
    bool slow = false;
    for (auto& e : t.named("timescale")) {
        if (e["frame"].get<int>() > (*done)["frame"].get<int>()) break;
        const float v = e["value"];
        if (v > 0 && v < 1) {
            if (!slow) ++dips;
            slow = true;
            EXPECT_GE(v, 0.2f);
        } else if (v == 1.0f) {
            slow = false;
        }
    }
    EXPECT_EQ(dips, zones);
    EXPECT_FALSE(slow) << "still in slow motion at the finish";
    // The smooth-follow camera takes over for each zone, and the chase camera comes back.
    std::size_t shots = 0;
    bool chasing = true;
    for (auto& e : t.named("enabled"))
        if (e["component"] == "ChaseCamera") {
            chasing = e["value"];
            if (!chasing) ++shots;
        }
    EXPECT_EQ(shots, zones);
    EXPECT_TRUE(chasing);
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotFinishes, ::testing::Values(1, 2, 3));

// A driver who only holds the throttle meets every bend, gap and hazard head on: from
// level 2 on that never reaches the finish.
class ThrottleOnly : public ::testing::TestWithParam<int> {};

TEST_P(ThrottleOnly, DoesNotFinishTheLevel) {
    const int level = GetParam();
    std::ifstream in(STUNT_CONTENT_DIR "/courses/levels.json");
    const auto courses = nlohmann::json::parse(in);
    const double limit = courses["levels"][static_cast<std::size_t>(level - 1)]["time"].get<double>();
    const auto t = test::runHeadless(fmt::format("throttle{}", level), mission(level, "at 1 input throttle 1\n"),
                                     // Slow motion stretches the countdown a little.
                                     fmt::format("--scene _GamePlay --seconds {}", limit + 10));
    ASSERT_EQ(t.exitCode, 0) << t.err;
    EXPECT_EQ(t.first("mission", "completed"), nullptr);
    // It ends stuck, wrecked or out of time.
    EXPECT_NE(t.first("mission", "failed"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, ThrottleOnly, ::testing::Range(2, 16));

TEST(MissionRuns, ACarDrivenThroughTheHazardsIsWreckedAndTheMissionFails) {
    // Down the right lane of level 3, straight through its arm and log and into the
    // rails of its bends.
    const auto t =
        test::runHeadless("wreck", mission(3, "at 1 autopilot lane 3.5\n"), "--scene _GamePlay --seconds 30");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const auto* wreck = t.first("mission", "wreck");
    ASSERT_NE(wreck, nullptr);
    const auto* failed = t.first("mission", "failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ((*failed)["ignored"], false);
    EXPECT_EQ((*failed)["frame"], (*wreck)["frame"]);
    EXPECT_EQ(t.first("mission", "completed"), nullptr);
    bool panel = false;
    for (auto& e : t.named("active"))
        if (e["path"] == "Canvas/MissionFail" && e["value"] == true) {
            panel = true;
            EXPECT_NEAR(e["t"].get<double>() - (*wreck)["t"].get<double>(), 1.5, 1.0 / 60 + 1e-6);
        }
    EXPECT_TRUE(panel);
}

TEST(MissionRuns, ACarThatWaitsAfterIgnitionRunsOutOfTime) {
    std::ifstream in(STUNT_CONTENT_DIR "/courses/levels.json");
    const double limit = nlohmann::json::parse(in)["levels"][0]["time"].get<double>();
    const auto t =
        test::runHeadless("timeout", mission(1, ""), fmt::format("--scene _GamePlay --seconds {}", limit + 10));
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const auto* timeout = t.first("mission", "timeout");
    ASSERT_NE(timeout, nullptr);
    // Level 1's limit runs from the first frame after ignition.
    EXPECT_NEAR((*timeout)["t"].get<double>(), 0.5 + limit + 1.0 / 60, 1.0 / 60 + 1e-6);
    ASSERT_EQ(t.named("mission", "failed").size(), 1u);
    EXPECT_EQ(t.first("mission", "completed"), nullptr);
}

}  // namespace

namespace {

// How far along the course the car ended, from the level's start pose.
double drivenAtEnd(const test::Trace& t) {
    const auto cars = t.named("car");
    return cars.empty() ? 0.0 : cars.back()["position"][2].get<double>() - builder::kStartDistance;
}

TEST(MissionRuns, TheCarDrivesOnTheKeyboardAndOnTheOnScreenPedal) {
    const std::string start =
        "at 0 prefs int currentlevel 1\nat 0 prefs int tut 1\nat 0.5 press Canvas/IgnitionButton\n";
    const auto keyboard =
        test::runHeadless("keys", start + "at 1 key up down\n", "--scene _GamePlay --seconds 4 --trace-car 60");
    ASSERT_EQ(keyboard.exitCode, 0) << keyboard.err;
    EXPECT_GT(drivenAtEnd(keyboard), 15.0);
    // The throttle pedal sits at the bottom right of the driving controls.
    const auto pedal = test::runHeadless("pedal", start + "at 1 touch began 1180 110 1\n",
                                         "--scene _GamePlay --seconds 4 --trace-car 60");
    ASSERT_EQ(pedal.exitCode, 0) << pedal.err;
    EXPECT_TRUE(pedal.named("error").empty());
    EXPECT_GT(drivenAtEnd(pedal), 15.0);
    // Without either, the car stands at the start.
    const auto idle = test::runHeadless("idle", start, "--scene _GamePlay --seconds 4 --trace-car 60");
    EXPECT_LT(drivenAtEnd(idle), 0.5);
}

}  // namespace

namespace {

TEST(MissionRuns, AQuickTapOnStartStartsTheIgnition) {
    // Down and up at the same moment, as a fast click from a desktop tool arrives.
    // START sits at the bottom centre, 85 units up, on a 1280 × 720 screen.
    const auto t = test::runHeadless("quicktap",
                                     "at 0 prefs int currentlevel 1\nat 0 prefs int tut 1\n"
                                     "at 0.5 touch began 640 85 3\nat 0.5 touch ended 640 85 3\n",
                                     "--scene _GamePlay --seconds 1.5");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    EXPECT_TRUE(t.named("error").empty());
    bool controls = false, started = false;
    for (auto& e : t.named("active")) {
        if (e["path"] == "Canvas/CarControls" && e["value"] == true) controls = true;
        if (e["path"] == "Canvas/IgnitionButton" && e["value"] == false) started = true;
    }
    EXPECT_TRUE(controls);
    EXPECT_TRUE(started);
}

}  // namespace
