// The front door as a new player meets it, headless from a fresh store, only by tapping
// or only by keys: the title, the menu three seconds after the title's first frame, and
// on by PLAY into the garage, the level ring and the first mission; the settings and the
// quit dialog by their buttons.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "tests/support/run_binary.h"

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 60;

double at(const json& e) { return e["t"].get<double>(); }

// The events of the kinds the chain is judged by, in the order they happened.
std::vector<json> chainEvents(const test::Trace& t) {
    static const std::vector<std::string> kinds = {"scene",     "prefs",  "sound",    "volume",
                                                   "timescale", "upload", "analytics"};
    std::vector<json> out;
    for (auto& e : t.events)
        if (std::find(kinds.begin(), kinds.end(), e["event"].get<std::string>()) != kinds.end()) out.push_back(e);
    return out;
}

// What a step must be followed by: an event of a kind with these field values.
struct Expect {
    std::string event;
    json fields;
};

// A script line a time after its step.
struct Line {
    double after;
    std::string action;
};
using Lines = std::vector<Line>;

// Pressing a key: down, and up a tenth of a second later (or after `hold` seconds).
Lines key(const std::string& name, double hold = 0.1) {
    return {{0, "key " + name + " down"}, {hold, "key " + name + " up"}};
}

// One tap (or other script action) of the chain, the same step by keys (none: the same
// action), and what follows it, in order.
struct Step {
    double at;
    std::string action;
    Lines keys;
    std::vector<Expect> then;
};

Expect click() { return {"sound", {{"clip", "click"}, {"volume", 1.0}}}; }
Expect scene(const std::string& name) { return {"scene", {{"name", name}}}; }

const std::vector<Step> kChain = {
    {4,
     "press Canvas/Main/PlayButton",
     key("return"),
     {click(), {"analytics", {{"name", "3.0.07Play"}}}, scene("_Store")}},
    {5, "press Canvas/StartingDialog/Go", key("return"), {}},
    {7,
     "press Canvas/StoreUI/Start",
     key("space"),
     {click(), {"analytics", {{"name", "3.0.07Mustang"}}}, scene("_LevelScreen")}},
    {8,
     "press Controls/PlayPanel/Play",
     key("return"),
     {click(),
      {"prefs", {{"key", "currentlevel"}, {"value", 1}}},
      {"upload", {{"buffer", 256}, {"slice", 15}}},
      {"scene", {{"name", "_GamePlay"}, {"async", true}}},
      {"analytics", {{"name", "level_start"}, {"level_index", 1}}}}},
    // The first mission of a fresh store stops for the boost tutorial until a double tap.
    {11,
     "press Canvas/IgnitionButton",
     key("return"),
     {{"analytics", {{"name", "tutorial_start"}}}, {"timescale", {{"value", 0.0}}}}},
    {15.5, "press Canvas/CarControls/BoostButton", key("boost", 0.05), {}},
    {15.7,
     "press Canvas/CarControls/BoostButton 1.5",
     key("boost", 1.5),
     {{"prefs", {{"key", "tut"}, {"value", 1}}},
      {"timescale", {{"value", 1.0}}},
      {"analytics", {{"name", "tutorial_complete"}}}}},
    // Paused and resumed: the panel's click, the clock frozen, then running again.
    {17.3, "press Canvas/GamePlayUI/PauseButton", key("back"), {click(), {"timescale", {{"value", 0.0}}}}},
    {17.6, "press Canvas/Pause/Resume", key("back"), {{"timescale", {{"value", 1.0}}}, click()}},
    {17.8,
     "autopilot on",
     {},
     {{"prefs", {{"key", "unlockedlevel"}, {"value", 2}}},
      {"sound", {{"clip", "complete_stinger"}, {"volume", 1.0}}},
      {"analytics", {{"name", "level_complete"}}},
      {"timescale", {{"value", 0.0}}}}},
    // NEXT after the finish: the clock runs again and the level screen comes.
    {66,
     "press Canvas/MissionComplete/Next",
     key("return"),
     {{"timescale", {{"value", 1.0}}}, click(), {"upload", {{"buffer", 256}, {"slice", 15}}}, scene("_LevelScreen")}},
    // The next level is in front: PLAY starts level 2.
    {68,
     "press Controls/PlayPanel/Play",
     key("return"),
     {click(), {"prefs", {{"key", "currentlevel"}, {"value", 2}}}, scene("_GamePlay")}},
};

bool matches(const json& e, const Expect& x) {
    if (e["event"] != x.event) return false;
    for (auto& [k, v] : x.fields.items())
        if (!e.contains(k) || e[k] != v) return false;
    return true;
}

class FrontDoor : public ::testing::TestWithParam<bool> {};

TEST_P(FrontDoor, FromAFreshStoreEveryScreenIsReachedByTappingOrByKeys) {
    const bool byKeys = GetParam();
    std::vector<const Step*> steps;
    steps.reserve(std::size(kChain));
    for (const Step& s : kChain) steps.push_back(&s);
    std::string script;
    for (const Step* s : steps) {
        if (!byKeys || s->keys.empty()) script += fmt::format("at {} {}\n", s->at, s->action);
        if (byKeys)
            for (const Line& l : s->keys) script += fmt::format("at {} {}\n", s->at + l.after, l.action);
    }
    const double end = steps.back()->at + 3;
    const auto t =
        test::runHeadless(byKeys ? "front-door-keys" : "front-door", script, fmt::format("--seconds {}", end));
    ASSERT_EQ(t.exitCode, 0) << t.err;
    EXPECT_EQ(t.named("error").size(), 0u) << t.err;
    const auto events = chainEvents(t);
    ASSERT_GE(events.size(), 3u);

    // The title, then the menu exactly 3 s after the title's first frame.
    EXPECT_EQ(events[0]["event"], "scene");
    EXPECT_EQ(events[0]["name"], "_Startup");
    const auto scenes = t.named("scene");
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "_Menu");
    EXPECT_NEAR(at(scenes[1]), at(scenes[0]) + kFrame + 3.0, 1e-6);
    // The menu's sound set-up writes "sound" = 1 a fifth of a second after it opens.
    ASSERT_FALSE(t.named("prefs").empty());
    const json firstWrite = t.named("prefs")[0];
    EXPECT_EQ(firstWrite["key"], "sound");
    EXPECT_EQ(firstWrite["value"], 1.0);
    EXPECT_NEAR(at(firstWrite), at(scenes[1]) + 0.2, 1e-6);
    // The version event once, from the start-up scene's services.
    ASSERT_GE(t.named("analytics").size(), 1u);
    EXPECT_EQ(t.named("analytics")[0]["name"], "3.0.07");

    // Each step's events follow it in order, before the next step.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = *steps[i];
        const double until = i + 1 < steps.size() ? steps[i + 1]->at : end;
        while (pos < events.size() && at(events[pos]) < s.at) ++pos;
        for (const Expect& x : s.then) {
            while (pos < events.size() && at(events[pos]) < until && !matches(events[pos], x)) ++pos;
            ASSERT_TRUE(pos < events.size() && at(events[pos]) < until)
                << s.action << (byKeys ? " by keys" : "") << ": no " << x.event << " " << x.fields.dump();
            ++pos;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TapsAndKeys, FrontDoor, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& run) { return run.param ? "Keys" : "Taps"; });

TEST(FrontDoorSettings, SettingsAndTheQuitDialogWorkByTapping) {
    const std::string P = "Canvas/Settings/Card/";
    const std::string script =
        "at 3.5 press Canvas/Main/SettingsButton\n"
        "at 3.7 press " +
        P +
        "SoundOffButton\n"
        "at 3.9 press " +
        P +
        "TiltButton\n"
        "at 4.1 press " +
        P +
        "TiltButton\n"
        "at 4.3 press " +
        P +
        "SoundOnButton\n"
        "at 4.5 press " +
        P +
        "BackButton\n"
        "at 4.7 press Canvas/Main/QuitButton\n"
        "at 4.9 press Canvas/QuitDialog/Card/NoButton\n"
        "at 5.1 press Canvas/Main/QuitButton\n"
        "at 5.3 press Canvas/QuitDialog/Card/YesButton\n";
    const auto t = test::runHeadless("front-door-settings", script, "--seconds 8");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    EXPECT_EQ(t.named("error").size(), 0u) << t.err;
    std::vector<std::string> writes;
    for (auto& e : t.named("prefs")) writes.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
    // The second tap on the selected tilt button writes nothing.
    EXPECT_EQ(writes, (std::vector<std::string>{"sound=1.0", "sound=0.0", "control=\"tlt\"", "sound=1.0"}));
    // The dialog showed and went, the menu came back, and YES quit the game.
    std::vector<std::string> dialog;
    for (auto& e : t.named("active"))
        if (e["path"] == "Canvas/QuitDialog" || e["path"] == "Canvas/Main")
            dialog.push_back(e["path"].get<std::string>() + (e["value"].get<bool>() ? "+" : "-"));
    EXPECT_EQ(dialog,
              (std::vector<std::string>{"Canvas/Main-", "Canvas/Main+", "Canvas/QuitDialog+", "Canvas/Main-",
                                        "Canvas/QuitDialog-", "Canvas/Main+", "Canvas/QuitDialog+", "Canvas/Main-"}));
    ASSERT_NE(t.first("quit"), nullptr);
    // The finger goes down on the frame of 5.3 s and QUIT acts when it lifts.
    EXPECT_GT(at(*t.first("quit")), 5.3);
    EXPECT_LE(at(*t.first("quit")), 5.3 + 2 * kFrame + 1e-6);
    // Every tap clicks, at the sound setting it leaves: silent from SOUND OFF until SOUND ON.
    std::vector<double> clicks;
    for (auto& e : t.named("sound")) {
        EXPECT_EQ(e["clip"], "click");
        clicks.push_back(e["volume"].get<double>());
    }
    EXPECT_EQ(clicks, (std::vector<double>{1, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
}

}  // namespace

namespace {

TEST(SceneNames, Scene10IsTheGameplaySceneAndMenuIsTheMainMenu) {
    const auto t = test::runHeadless("scene-aliases",
                                     "at 0 prefs int currentlevel 2\nat 0 prefs int tut 1\n"
                                     "at 0.5 load scene10\nat 1.5 load menu\n",
                                     "--scene _Startup --seconds 2.5");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const auto scenes = t.named("scene");
    ASSERT_EQ(scenes.size(), 3u) << t.err;
    EXPECT_EQ(scenes[1]["name"], "scene10");
    EXPECT_EQ(scenes[2]["name"], "menu");
    // Level 2's mission starts in scene10, and the menu runs at its own frame rate.
    json start;
    for (auto& e : t.named("analytics"))
        if (e["name"] == "level_start") start = e;
    ASSERT_TRUE(start.is_object());
    EXPECT_EQ(start["level_index"], 2);
    ASSERT_FALSE(t.named("framerate").empty());
    EXPECT_EQ(t.named("framerate").back()["value"], 30);
    EXPECT_GT(at(t.named("framerate").back()), at(scenes[2]) - 1e-9);
}

}  // namespace
