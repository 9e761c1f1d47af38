// A fresh install's first mission, played by taps: the boost tutorial freezes the game
// 3 s after START, a double tap on the boost button ends it, and the level is finished.
#include <gtest/gtest.h>

#include "tests/support/run_binary.h"

namespace {

TEST(FirstMission, ADoubleTapOnTheBoostButtonEndsTheTutorialAndTheLevelIsFinished) {
    // No "tut" in the store: the tutorial has never been done.
    const std::string script =
        "at 0 prefs int currentlevel 1\n"
        "at 0.5 press Canvas/IgnitionButton\n"
        "at 5 press Canvas/CarControls/BoostButton\n"
        "at 5.2 press Canvas/CarControls/BoostButton 1.5\n"
        "at 7 autopilot on\n";
    const auto t = test::runHeadless("first-mission", script, "--scene _GamePlay --seconds 60");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    EXPECT_TRUE(t.named("error").empty());

    auto activeAt = [&](const std::string& path, bool value) -> const nlohmann::json* {
        for (auto& e : t.events)
            if (e["event"] == "active" && e["path"] == path && e["value"] == value) return &e;
        return nullptr;
    };
    // Frozen with the panel 3 s after START.
    const auto* panel = activeAt("Canvas/NosTutorial", true);
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR((*panel)["t"].get<double>(), 0.5 + 3, 2.0 / 60);
    const auto scales = t.named("timescale");
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(scales[0]["value"], 0.0);
    EXPECT_EQ(scales[0]["frame"], (*panel)["frame"]);

    // The second tap ends it: stored, running again, panel gone, reported, the flame burning.
    const auto* tut = t.lastWrite("tut");
    ASSERT_NE(tut, nullptr);
    EXPECT_EQ((*tut)["value"], 1);
    const int frame = (*tut)["frame"];
    EXPECT_NEAR((*tut)["t"].get<double>(), 5.2, 2.0 / 60);
    EXPECT_EQ(scales[1]["value"], 1.0);
    EXPECT_EQ(scales[1]["frame"], frame);
    ASSERT_NE(activeAt("Canvas/NosTutorial", false), nullptr);
    EXPECT_EQ((*activeAt("Canvas/NosTutorial", false))["frame"], frame);
    std::vector<std::string> steps;
    for (auto& e : t.named("analytics"))
        if (e["frame"] == frame) steps.push_back(e["name"]);
    EXPECT_EQ(steps, (std::vector<std::string>{"tutorial_step", "tutorial_complete"}));
    const auto* flame = activeAt("Cars/mustang/BoostFlame", true);
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ((*flame)["frame"], frame);
    // The first switch of `component` to `value` from the tap on (null: none).
    auto switched = [&](const std::string& component, bool value) {
        for (auto& e : t.named("enabled"))
            if (e["component"] == component && e["value"] == value && e["frame"].get<int>() >= frame) return e;
        return nlohmann::json();
    };
    EXPECT_EQ(switched("MotionBlur", true)["frame"], frame);
    // The finger lifts after 1.5 s: the flame goes out and the blur goes off.
    const auto* out = activeAt("Cars/mustang/BoostFlame", false);
    for (auto& e : t.events)
        if (e["event"] == "active" && e["path"] == "Cars/mustang/BoostFlame" && e["value"] == false &&
            e["frame"].get<int>() > frame)
            out = &e;
    EXPECT_NEAR((*out)["t"].get<double>(), 5.2 + 1.5, 2.0 / 60);
    EXPECT_EQ(switched("MotionBlur", false)["frame"], (*out)["frame"]);

    // Then the level is finished.
    const auto* done = t.first("mission", "completed");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ((*done)["level"], 1);
    EXPECT_EQ(t.first("end")->at("prefs")["tut"], 1);
}

}  // namespace
