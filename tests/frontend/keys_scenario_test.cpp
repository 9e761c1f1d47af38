// Every screen by keys alone, headless from a fresh store: the back key leaves a screen
// the way its BACK button does (or asks to quit on the menu), the arrow keys browse the
// level ring and the garage as their arrows do, and Space stays the handbrake during a
// drive, pressing nothing.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_binary.h"

namespace {

using nlohmann::json;

// A key pressed at `at` and let go a tenth of a second later.
std::string key(double at, const std::string& name) {
    // Both lines end in a newline, so calls can be joined with + into one script. For example,
    // key(0.5, "left") puts the key down at 0.5 and up at 0.6.
    return fmt::format("at {} key {} down\nat {} key {} up\n", at, name, at + 0.1, name);
}

// The scene a run starts in is traced as well, so it comes first in the list.
std::vector<std::string> sceneNames(const test::Trace& t) {
    std::vector<std::string> out;
    for (auto& e : t.named("scene")) out.push_back(e["name"]);
    return out;
}

// The `active` switches of `path` in order, as "+" and "-".
std::string switches(const test::Trace& t, const std::string& path) {
    // Stays empty if the object was never switched. One that was open from the start and closed
    // once gives "-".
    std::string out;
    for (auto& e : t.named("active"))
        if (e["path"] == path) out += e["value"].get<bool>() ? "+" : "-";
    return out;
}

// One run of the game: what labels its failures, args and script go to the binary, and check
// judges the trace. An ASSERT inside check leaves that function only, so the loop goes on to the
// next case.
struct Case {
    const char* what;
    const char* args;
    std::string script;
    std::function<void(const test::Trace&)> check;
};

TEST(KeysOnEveryScreen, BackArrowsAndTheDefaultKeyDoWhatTheButtonsDo) {
    const Case cases[] = {
        {"the garage: back closes the welcome, then goes back to the menu", "--scene _Store --seconds 3",
         key(1, "back") + key(2, "back"),
         [](const test::Trace& t) {
             // A single "-" means that the first back closed the welcome and the second did not
             // touch it but left the scene.
             EXPECT_EQ(switches(t, "Canvas/StartingDialog"), "-");
             EXPECT_EQ(sceneNames(t), (std::vector<std::string>{"_Store", "_Menu"}));
         }},
        {"the level ring: back goes back to the garage", "--scene _LevelScreen --seconds 2", key(1, "back"),
         [](const test::Trace& t) {
             EXPECT_EQ(sceneNames(t), (std::vector<std::string>{"_LevelScreen", "_Store"}));
         }},
        {"the menu: back asks to quit, back again stays, Return on the question quits", "--scene _Menu --seconds 5",
         key(1, "back") + key(2, "back") + key(3, "back") + key(4, "return"),
         [](const test::Trace& t) {
             // The three back presses at 1, 2 and 3 s open the question, close it and open it
             // again, so it is showing when Return comes at 4 s.
             EXPECT_EQ(switches(t, "Canvas/QuitDialog"), "+-+");
             ASSERT_NE(t.first("quit"), nullptr);
             // Three frames are 0.05 s, less than the 0.1 s the key is held, so the quit has to
             // come from the press and not from the release at 4.1 s.
             EXPECT_NEAR((*t.first("quit"))["t"].get<double>(), 4.0, 3.0 / 60);
         }},
        {"the level ring: the left arrow brings the lower level to the front", "--scene _LevelScreen --seconds 3",
         "at 0 prefs int unlockedlevel 3\n" + key(0.5, "left") + key(2, "return"),
         [](const test::Trace& t) {
             ASSERT_NE(t.lastWrite("currentlevel"), nullptr);
             // The left arrow goes from level 3, the highest unlocked, to level 2. Return then
             // presses PLAY, which writes the level in front.
             EXPECT_EQ((*t.lastWrite("currentlevel"))["value"], 2);
         }},
        {"the level ring: the right arrow brings a locked level to the front, and PLAY does nothing",
         "--scene _LevelScreen --seconds 3", "at 0 prefs int unlockedlevel 3\n" + key(0.5, "right") + key(2, "return"),
         [](const test::Trace& t) { EXPECT_EQ(t.lastWrite("currentlevel"), nullptr); }},
        {"the garage: the right arrow shows the next car and Return buys it", "--scene _Store --seconds 4",
         "at 0 prefs int cash 100000\n" + key(1, "return") + key(2.5, "right") + key(3.2, "return"),
         [](const test::Trace& t) {
             ASSERT_NE(t.lastWrite("cash"), nullptr);
             // The first Return closes the welcome dialog, the arrow moves to the next car and the
             // second Return pays for it. The price of 60000 leaves 40000, and the bought car
             // becomes the current one.
             EXPECT_EQ((*t.lastWrite("cash"))["value"], 100000 - 60000);
             EXPECT_EQ((*t.lastWrite("currentcar"))["value"], 1);
         }},
        {"a drive: Space is the handbrake and presses nothing", "--scene _GamePlay --seconds 3",
         "at 0 prefs int tut 1\nat 0 prefs int currentlevel 1\n" + key(0.5, "return") +
             "at 1.5 key space down\nat 2.5 key space up\n",
         [](const test::Trace& t) {
             EXPECT_EQ(switches(t, "Canvas/IgnitionButton"), "-") << "Return started the engine";
             // Space goes down at 1.5 s. Starting the engine at 0.5 s may switch objects and make
             // sounds, but from 1.5 s on no switch, sound or scene change may follow.
             for (auto& e : t.events) {
                 if (e["event"] == "active" || e["event"] == "sound" || e["event"] == "scene") {
                     EXPECT_LT(e["t"].get<double>(), 1.5) << e.dump();
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = test::runHeadless("keys", c.script, c.args);
        // Unlike an ASSERT inside check, this one ends the whole test, so the cases after a failed
        // run are not tried.
        ASSERT_EQ(t.exitCode, 0) << t.err;
        EXPECT_TRUE(t.named("error").empty()) << t.err;
        c.check(t);
    }
}

}  // namespace
