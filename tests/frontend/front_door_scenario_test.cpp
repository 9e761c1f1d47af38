// The front door as a new player meets it, headless from a fresh store and only by
// tapping: the title, the menu three seconds after the title's first frame, and on by
// PLAY into the garage; the settings and the quit dialog by their buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// Each later screen adds its presses here once its scene is in the game; the test
// follows the chain as far as the scenes go.
struct Step {
    double at;
    std::string press;
    std::string leadsTo;  // the scene the press asks for
};
const std::vector<Step> kChain = {
    {4.0, "Canvas/Main/PlayButton", "_Store"},
};

bool sceneExists(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(STUNT_CONTENT_DIR) / "scenes" / (name + ".json"));
}

TEST(FrontDoor, FromAFreshStoreTheTitleLeadsToTheMenuAndPlayToTheGarage) {
    std::string script;
    double end = 0;
    for (const Step& s : kChain) {
        script += "at " + std::to_string(s.at) + " press " + s.press + "\n";
        end = s.at + 1;
        if (!sceneExists(s.leadsTo)) break;
    }
    const auto t = test::runHeadless("front-door", script, "--seconds " + std::to_string(end));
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
    const auto* sound = t.lastWrite("sound");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ((*sound)["value"], 1.0);
    EXPECT_NEAR(at(*sound), at(scenes[1]) + 0.2, 1e-6);
    // The version event once, from the start-up scene's services.
    ASSERT_GE(t.named("analytics").size(), 1u);
    EXPECT_EQ(t.named("analytics")[0]["name"], "3.0.07");

    // Each press: a click at the "sound" volume, then what the screen does.
    std::size_t from = 0;
    for (const Step& s : kChain) {
        auto pos = std::find_if(events.begin() + static_cast<long>(from), events.end(),
                                [&](const json& e) { return e["event"] == "sound" && at(e) >= s.at; });
        ASSERT_NE(pos, events.end()) << "no click for " << s.press;
        EXPECT_EQ((*pos)["clip"], "click");
        EXPECT_EQ((*pos)["volume"], 1.0);
        if (s.leadsTo == "_Store") {
            // The play event goes out after the garage is asked for, in the same frame.
            ASSERT_NE(pos + 1, events.end());
            EXPECT_EQ((*(pos + 1))["event"], "analytics");
            EXPECT_EQ((*(pos + 1))["name"], "3.0.07Play");
            EXPECT_EQ((*(pos + 1))["frame"], (*pos)["frame"]);
        }
        if (!sceneExists(s.leadsTo)) {
            // The chain ends here until that screen is in: the request names its file.
            bool asked = false;
            for (auto& e : t.named("log"))
                asked |= e["message"].get<std::string>().find(s.leadsTo + ".json") != std::string::npos;
            EXPECT_TRUE(asked) << s.leadsTo;
            break;
        }
        auto next = std::find_if(pos, events.end(), [](const json& e) { return e["event"] == "scene"; });
        ASSERT_NE(next, events.end()) << s.leadsTo << " never opened";
        EXPECT_EQ((*next)["name"], s.leadsTo);
        from = static_cast<std::size_t>(next - events.begin());
    }
}

TEST(FrontDoor, SettingsAndTheQuitDialogWorkByTapping) {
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
    // SETTINGS, BACK and STAY click; the sound and steering buttons, the dialog's
    // opener and QUIT make none.
    EXPECT_EQ(t.named("sound").size(), 3u);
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
