// What a player hears from the level screen's PLAY to the end of a mission, headless
// with the real scenes: the screens' piece until the drive is built, the drive's piece
// from the drive's first frame with the engine joining at START.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_binary.h"

namespace {

using nlohmann::json;

int frameOf(const json& e) { return e["frame"].get<int>(); }

// The first `source` event of `clip` doing `action`, or null.
const json* source(const test::Trace& t, const std::string& clip, const std::string& action) {
    for (const json& e : t.events)
        if (e["event"] == "source" && e["clip"] == clip && e["action"] == action) return &e;
    return nullptr;
}

TEST(MusicRuns, FromPlayOnTheLevelScreenToStartMusicPlaysWithoutABreak) {
    const auto t = test::runHeadless("music-play-start",
                                     "at 0 prefs float sound 1\nat 0 prefs int unlockedlevel 1\nat 0 prefs int tut 1\n"
                                     "at 1 press Controls/PlayPanel/Play\nat 8 press Canvas/IgnitionButton\n",
                                     "--scene _LevelScreen --seconds 10");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const json* screens = source(t, "menu_music", "play");
    const json* screensEnd = source(t, "menu_music", "stop");
    const json* drive = source(t, "drive_music", "play");
    const json* engine = source(t, "engine", "play");
    ASSERT_NE(screens, nullptr);
    ASSERT_NE(screensEnd, nullptr) << "the screens' piece goes with the level screen";
    ASSERT_NE(drive, nullptr) << "the drive has its own piece";
    ASSERT_NE(engine, nullptr);
    const json* gameplay = nullptr;
    for (const json& e : t.events)
        if (e["event"] == "scene" && e["name"] == "_GamePlay") gameplay = &e;
    ASSERT_NE(gameplay, nullptr);
    EXPECT_LT((*screens)["t"].get<double>(), 1.0) << "heard when PLAY is pressed";
    // The drive's piece comes in on the frame the screens' goes, the drive's first.
    EXPECT_EQ(frameOf(*drive), frameOf(*gameplay));
    EXPECT_EQ(frameOf(*screensEnd), frameOf(*drive));
    // Under the engine, which joins at START and no earlier.
    EXPECT_LT((*drive)["volume"].get<double>(), 0.5);
    EXPECT_GE((*engine)["t"].get<double>(), 8.0);
    EXPECT_EQ(source(t, "drive_music", "stop"), nullptr) << "the drive's piece plays on after START";
}

}  // namespace
