// What a player hears from the level screen's PLAY to the end of a mission, headless
// with the real scenes: the screens' piece until the drive is built, the drive's piece
// from the drive's first frame with the engine joining at START, each end panel's own
// stinger in place of the drive, and nothing of it with the sound off.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/synth.h"
#include "tests/support/run_binary.h"

namespace {

using nlohmann::json;

int frameOf(const json& e) { return e["frame"].get<int>(); }

double rms(const char* clip) {
    const platform::PcmClip c = *platform::synthesizeClip(clip);
    double sum = 0;
    for (std::int16_t s : c.samples) sum += double(s) * s;
    return std::sqrt(sum / static_cast<double>(c.samples.size()));
}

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
    // Under the engine, which joins at START and no earlier: at their volumes the music is
    // quieter than the engine's loop even as it idles.
    EXPECT_GE((*engine)["t"].get<double>(), 8.0);
    EXPECT_LT(rms("drive_music") * (*drive)["volume"].get<double>(), rms("engine") * (*engine)["volume"].get<double>());
    EXPECT_EQ(source(t, "drive_music", "stop"), nullptr) << "the drive's piece plays on after START";
}

struct Ending {
    const char* name;
    int level;
    const char* driving;
    const char* panel;
    const char* stinger;
    const char* other;  // the stinger that must not play
};

class EndPanels : public ::testing::TestWithParam<Ending> {};

TEST_P(EndPanels, PlayTheirOwnStingerInPlaceOfTheDriveAndTheCar) {
    const Ending& c = GetParam();
    const auto t = test::runHeadless(
        std::string("music-") + c.name,
        fmt::format("at 0 prefs float sound 1\nat 0 prefs int currentlevel {0}\nat 0 prefs int unlockedlevel {0}\n"
                    "at 0 prefs int tut 1\nat 0.5 call GameManager StartEngine\nat 1 {1}\n",
                    c.level, c.driving),
        "--scene _GamePlay --seconds 70");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const json* panel = nullptr;
    for (const json& e : t.events)
        if (e["event"] == "active" && e["path"] == c.panel && e["value"] == true) panel = &e;
    ASSERT_NE(panel, nullptr) << "no " << c.panel;
    std::vector<json> stingers;
    for (const json& e : t.named("sound"))
        if (e["clip"] == c.stinger || e["clip"] == c.other) stingers.push_back(e);
    ASSERT_EQ(stingers.size(), 1u);
    EXPECT_EQ(stingers[0]["clip"], c.stinger);
    EXPECT_EQ(stingers[0]["volume"], 1.0);
    EXPECT_EQ(frameOf(stingers[0]), frameOf(*panel)) << "the stinger sounds as the panel shows";
    // The drive's music and the car's engine stop under it, and the game is not muted
    // when its clock freezes a moment later.
    const json* musicEnd = source(t, "drive_music", "stop");
    const json* engineEnd = source(t, "engine", "stop");
    ASSERT_NE(musicEnd, nullptr);
    ASSERT_NE(engineEnd, nullptr);
    EXPECT_EQ(frameOf(*musicEnd), frameOf(*panel));
    EXPECT_EQ(frameOf(*engineEnd), frameOf(*panel));
    bool frozen = false;
    for (const json& e : t.named("timescale")) frozen = frozen || (e["value"] == 0.0 && frameOf(e) > frameOf(*panel));
    EXPECT_TRUE(frozen);
    for (const json& e : t.named("volume")) EXPECT_NE(e["value"], 0.0) << "muted at " << e["t"];
}

INSTANTIATE_TEST_SUITE_P(Missions, EndPanels,
                         ::testing::Values(Ending{"completed", 1, "autopilot on", "Canvas/MissionComplete",
                                                  "complete_stinger", "fail_stinger"},
                                           // Down the right lane of level 3, through its hazards, to a wreck.
                                           Ending{"failed", 3, "autopilot lane 3.5", "Canvas/MissionFail",
                                                  "fail_stinger", "complete_stinger"}),
                         [](const auto& run) { return std::string(run.param.name); });

TEST(MusicRuns, WithTheSoundOffNoMusicVoiceRunsAndEverySoundIsSilent) {
    const auto t = test::runHeadless("music-silent",
                                     "at 0 prefs float sound 0\nat 0 prefs int unlockedlevel 1\nat 0 prefs int tut 1\n"
                                     "at 1 press Controls/PlayPanel/Play\nat 6 press Canvas/IgnitionButton\n"
                                     "at 6.5 autopilot on\n",
                                     "--scene _LevelScreen --seconds 70");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    ASSERT_NE(t.first("mission", "completed"), nullptr);
    for (const json& e : t.named("source"))
        EXPECT_EQ(e["clip"].get<std::string>().find("music"), std::string::npos) << e.dump();
    // On the screens every sound plays at the setting's volume; the drive is muted whole
    // from its first frame, before its engine starts, and never unmuted, so its engine,
    // crashes and stinger are heard by nobody.
    const json* mute = t.first("volume");
    const json* engine = source(t, "engine", "play");
    ASSERT_NE(mute, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ((*mute)["value"], 0.0);
    EXPECT_LT(frameOf(*mute), frameOf(*engine));
    bool stinger = false;
    for (const json& e : t.named("sound")) {
        if (frameOf(e) < frameOf(*mute) || e["clip"] == "complete_stinger") {
            EXPECT_EQ(e["volume"], 0.0) << e.dump();
        }
        stinger = stinger || e["clip"] == "complete_stinger";
    }
    EXPECT_TRUE(stinger);
    EXPECT_EQ(t.named("volume").size(), 1u) << "never unmuted";
}

}  // namespace
