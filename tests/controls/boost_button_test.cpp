// The boost button: a double tap within the window (scaled time) starts a boost when
// the car has more than 8 nitro, the finger lifting ends it, the boost level reaches the
// car through the input feeder, and the first boost ends the tutorial.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "controls/DoubleClickTest.h"
#include "mission/GameManager.h"
#include "platform/input/input_model.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/input_feeder.h"
#include "tests/support/test_runtime.h"

namespace {

using nlohmann::json;

json ui(const std::string& name, json pos, json extra = json::array()) {
    json components = {
        {{"type", "RectTransform"}, {"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"size", {100, 100}}},
        {{"type", "FillImage"}}};
    for (auto& c : extra) components.push_back(c);
    return {{"name", name}, {"position", pos}, {"components", components}};
}

// A car, its flame, the camera with its blur, the button with its bar, the mission
// controller with the tutorial panel, and the analytics wrapper. Leaving out a part
// shows the button does without it.
std::string boostScene(bool withCar = true, bool withFlame = true, bool withController = true) {
    json objects = json::array();
    if (withCar) {
        json car = {{"name", "Car"},
                    {"tag", "Player"},
                    {"components", {{{"type", "VehicleController"}}}},
                    {"children", json::array()}};
        if (withFlame)
            car["children"].push_back({{"name", "Flame"},
                                       {"tag", "effect"},
                                       {"components", {{{"type", "ParticleEmitter"}, {"enabled", false}}}}});
        objects.push_back(car);
    }
    objects.push_back(
        {{"name", "MainCamera"},
         {"components", {{{"type", "Camera"}, {"main", true}}, {{"type", "MotionBlur"}, {"enabled", false}}}}});
    json button =
        ui("Boost", {300, -200, 0},
           {{{"type", "UiButton"}, {"normalPicture", "race"}, {"pressedPicture", "glow"}},
            {{"type", "PointerBinding"},
             {"down", {{{"target", "Canvas/Boost"}, {"component", "DoubleClickTest"}, {"handler", "startClick"}}}}},
            {{"type", "DoubleClickTest"},
             {"boostrace", "Canvas/Boost"},
             {"BoostBar", "Canvas/Bar"},
             {"mb", "MainCamera"}}});
    json tutorial = ui("NosTutorial", {0, 0, 0});
    tutorial["active"] = false;
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}}}},
                       {"children", {button, ui("Bar", {300, -300, 0}), tutorial}}});
    if (withController)
        objects.push_back({{"name", "gm"},
                           {"tag", "gm"},
                           {"components", {{{"type", "GameManager"}, {"NosTutorial", "Canvas/NosTutorial"}}}}});
    objects.push_back({{"name", "Services"}, {"components", {{{"type", "GameAnalytics"}}}}});
    objects.push_back(
        {{"name", "Input"}, {"components", {{{"type", "VehicleInputFeeder"}, {"boostButton", "Canvas/Boost"}}}}});
    return json{{"objects", objects}}.dump();
}

// One game with the button, for a fixture or for each case of a table.
struct Rig {
    test::TestRuntime rt;
    std::vector<json> trace;

    void start(const std::string& scene = boostScene()) {
        rt.engine().trace().setSink([this](const json& e) { trace.push_back(e); });
        rt.prefs().setInt("tut", 1);
        rt.loadScene(scene, "_GamePlay");
        rt.frames(1);
    }
    DoubleClickTest& button() { return rt.component<DoubleClickTest>("Canvas/Boost"); }
    platform::VehicleController& car() { return rt.component<platform::VehicleController>("Car"); }
    platform::Vec2 at() { return rt.component<platform::RectTransform>("Canvas/Boost").screenCenter(); }
    void down(int finger = 1) {
        rt.engine().services().get<platform::InputModel>().queueTouch(finger, platform::TouchPhase::Began, at());
        rt.frames(1);
    }
    void up(int finger = 1) {
        rt.engine().services().get<platform::InputModel>().queueTouch(finger, platform::TouchPhase::Ended, at());
        rt.frames(1);
    }
    // A tap: the finger down, and up on the next frame.
    void tap() {
        down();
        up();
    }
    bool flame() { return rt.object("Car/Flame").activeSelf(); }
    bool blur() { return rt.component<platform::MotionBlur>("MainCamera").enabled(); }
    std::vector<std::string> analytics() {
        std::vector<std::string> names;
        for (auto& e : trace)
            if (e["event"] == "analytics") names.push_back(e["name"]);
        return names;
    }
};

class BoostButton : public ::testing::Test, public Rig {};

TEST_F(BoostButton, ADoubleTapBoostsOnlyAboveEightNitro) {
    struct Case {
        float reserve;
        bool boosts;
    };
    for (Case c : {Case{8, false}, Case{8.1f, true}, Case{50, true}, Case{3, false}}) {
        Rig run;
        run.start();
        run.car().nitroRefillPerSecond = 0;  // the reserve stays where the case puts it
        run.car().NoS = c.reserve;
        run.tap();
        run.down();  // the second tap, 2 frames after the first
        run.rt.frames(1);
        EXPECT_EQ(run.button().pressing, c.boosts) << "reserve " << c.reserve;
        EXPECT_EQ(run.flame(), c.boosts);
        EXPECT_EQ(run.blur(), c.boosts);
        EXPECT_EQ(run.rt.component<platform::FillImage>("Canvas/Boost").picture, c.boosts ? "boost" : "glow");
    }
}

TEST_F(BoostButton, TheWindowIsMeasuredInScaledTime) {
    struct Case {
        float timeScale;
        double gap;  // unscaled seconds between the two taps
        bool boosts;
    };
    // 0.35 scaled seconds: 0.3 s counts at full speed, 0.5 s does not; at half speed
    // 0.6 s is 0.3 scaled and counts, 0.8 s is 0.4 and does not.
    for (Case c :
         {Case{1, 0.2, true}, Case{1, 0.3, true}, Case{1, 0.5, false}, Case{0.5f, 0.6, true}, Case{0.5f, 0.8, false}}) {
        Rig run;
        run.start();
        run.car().NoS = 50;
        run.rt.engine().clock().setTimeScale(c.timeScale);
        run.tap();
        run.rt.seconds(c.gap - 2.0 / 60);
        run.down();
        run.rt.frames(1);
        EXPECT_EQ(run.button().pressing, c.boosts) << "scale " << c.timeScale << ", gap " << c.gap;
    }
}

TEST_F(BoostButton, ADoubleTapOnAFrozenClockEndsTheTutorial) {
    start();
    car().NoS = 50;
    rt.prefs().setInt("tut", 0);
    rt.engine().clock().setTimeScale(0);
    rt.object("Canvas/NosTutorial").setActive(true);
    trace.clear();
    tap();
    rt.seconds(4);  // the window does not close while the clock stands still
    EXPECT_EQ(rt.engine().clock().timeScale(), 0.0f);
    down();
    rt.frames(1);
    EXPECT_TRUE(button().pressing);
    EXPECT_EQ(rt.prefs().getInt("tut"), 1);
    EXPECT_EQ(rt.engine().clock().timeScale(), 1.0f);
    EXPECT_FALSE(rt.object("Canvas/NosTutorial").activeSelf());
    EXPECT_EQ(analytics(), (std::vector<std::string>{"tutorial_step", "tutorial_complete"}));
    EXPECT_TRUE(flame());
    EXPECT_TRUE(blur());
    // The boost level rose nothing while frozen; with the clock running it rises.
    EXPECT_GT(button().input, 0.0f);
}

TEST_F(BoostButton, ADoubleTapAtTheReserveLimitLeavesTheTutorialOpen) {
    start();
    car().NoS = 8;
    rt.prefs().setInt("tut", 0);
    rt.engine().clock().setTimeScale(0);
    tap();
    down();
    rt.frames(2);
    EXPECT_EQ(rt.prefs().getInt("tut"), 0);
    EXPECT_EQ(rt.engine().clock().timeScale(), 0.0f);
}

TEST_F(BoostButton, TheFingerLiftingEndsTheBoostAndTheLevelFallsBack) {
    start();
    car().NoS = 60;
    tap();
    down();
    rt.seconds(0.2);
    ASSERT_TRUE(button().pressing);
    // Rising at the settings' 3 per second; the feeder makes the car's boost input of it.
    EXPECT_NEAR(button().input, 0.2f * 3, 0.06f);
    EXPECT_NEAR(car().inputs.boost, platform::VehicleInputFeeder::boostInputFor(button().input), 0.08f);
    rt.seconds(0.3);
    EXPECT_EQ(button().input, 1.0f);
    EXPECT_EQ(car().inputs.boost, 2.5f);
    up();
    EXPECT_FALSE(button().pressing);
    EXPECT_FALSE(flame());
    EXPECT_FALSE(blur());
    EXPECT_EQ(rt.component<platform::FillImage>("Canvas/Boost").picture, "race");
    EXPECT_EQ(rt.component<platform::UiButton>("Canvas/Boost").pressedPicture, "glow");
    rt.seconds(0.3);
    EXPECT_EQ(button().input, 0.0f);
    EXPECT_EQ(car().inputs.boost, 1.0f);
    // A lift with no boost running changes nothing.
    up();
    EXPECT_FALSE(button().pressing);
}

TEST_F(BoostButton, ARunningBoostStopsWhenTheReserveFallsBelowEight) {
    start();
    car().NoS = 50;
    tap();
    down();
    rt.frames(1);
    ASSERT_TRUE(button().pressing);
    car().nitroDrainPerSecond = car().nitroRefillPerSecond = 0;
    car().NoS = 7.9f;
    rt.frames(1);
    EXPECT_FALSE(button().pressing);
    EXPECT_FALSE(flame());
    EXPECT_NEAR(rt.component<platform::FillImage>("Canvas/Bar").fillAmount(), 0.079f, 1e-4);
}

TEST_F(BoostButton, WithoutTheCarTheFlameOrTheControllerThoseStepsAreSkipped) {
    for (int missing = 0; missing < 3; ++missing) {
        Rig run;
        run.start(boostScene(missing != 0, missing != 1, missing != 2));
        run.rt.prefs().setInt("tut", 0);
        if (missing != 0) run.car().NoS = 50;
        run.tap();
        run.down();
        run.rt.frames(2);
        run.up();
        EXPECT_EQ(run.rt.prefs().getInt("tut"), missing == 0 ? 0 : 1) << "missing " << missing;
    }
}

}  // namespace
