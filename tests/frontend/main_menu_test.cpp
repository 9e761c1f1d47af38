// The main menu's rules: when its set-ups run on a fresh store, sound on and off with
// the authored volumes, the steering buttons, the panels, the links and the way on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "frontend/Audiorepeater.h"
#include "frontend/MainMenuController.h"
#include "platform/analytics/analytics_service.h"
#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/vehicle_settings.h"
#include "tests/support/test_runtime.h"

namespace {

using nlohmann::json;

// The menu's objects as the scene wires them: three panels, two menu sources with their
// authored volumes, the sound and steering pictures (all hidden, so every change shows),
// and the music template.
constexpr const char* kMenuScene = R"json({
  "templates": {
    "Music": {"name": "Music", "tag": "music", "components": [
      {"type": "AudioSource", "clip": "music", "loop": true, "volume": 0.8}, {"type": "SoundController"}]}
  },
  "objects": [
    {"name": "Menu", "components": [{"type": "MainMenuController",
      "quitdialog": "Canvas/QuitDialog", "Setting": "Canvas/Settings", "Menu": "Canvas/Main",
      "blackPanel": "Canvas/Black", "environment": "Backdrop",
      "Soundaudio": ["Whoosh", "Engine"], "Soun": [SOUN], "music": "Music",
      "SoundOnHovre": "Pics/SoundOnSelected", "SoundOFFhover": "Pics/SoundOffSelected",
      "soundonNrml": "Pics/SoundOn", "soundOffNRML": "Pics/SoundOff",
      "tiltHovre": "Pics/TiltSelected", "tiltNrml": "Pics/Tilt",
      "steeringhover": "Pics/WheelSelected", "steeringNRML": "Pics/Wheel",
      "buttonhover": "Pics/ButtonsSelected", "buttonNrml": "Pics/Buttons",
      "publisherPage": "https://stuntrun.example/studio",
      "privacyPolicy": "https://stuntrun.example/privacy",
      "gamePage": "https://stuntrun.example/games/stuntrun",
      "promoA": "https://stuntrun.example/games/offroad", "promoB": "javascript:alert(1)"}]},
    {"name": "Backdrop", "active": false},
    {"name": "Whoosh", "components": [{"type": "AudioSource", "clip": "boost", "volume": 0.6}]},
    {"name": "Engine", "components": [{"type": "AudioSource", "clip": "engine", "volume": 0.3}]},
    {"name": "Canvas", "children": [
      {"name": "Main"}, {"name": "Settings", "active": false}, {"name": "QuitDialog", "active": false},
      {"name": "Black"}]},
    {"name": "Pics", "children": [
      {"name": "SoundOnSelected", "active": false}, {"name": "SoundOffSelected", "active": false},
      {"name": "SoundOn", "active": false}, {"name": "SoundOff", "active": false},
      {"name": "TiltSelected", "active": false}, {"name": "Tilt", "active": false},
      {"name": "WheelSelected", "active": false}, {"name": "Wheel", "active": false},
      {"name": "ButtonsSelected", "active": false}, {"name": "Buttons", "active": false}]}
  ]
})json";

// The search is case-sensitive, so it passes over "Soundaudio" and the key "Soun" and stops at the
// capitals inside the brackets. The argument goes in as raw list items: "" leaves an empty list,
// "0.5" a list of one for the two sources.
std::string menuScene(const std::string& soun = "") {
    std::string s = kMenuScene;
    s.replace(s.find("SOUN"), 4, soun);
    return s;
}

// Drives the menu in a test runtime and reads the outcome from the scene's objects, the stored
// preferences and the engine's trace. The trace shows what a getter can't, such as how often a key
// was written or whether a press clicked.
class MainMenuTest : public ::testing::Test {
protected:
    // Before the runtime, so it outlives it: sources stopping as the scene is taken down
    // still write to it.
    std::vector<json> trace;
    test::TestRuntime rt;

    // The sink goes in before a scene is loaded, so the events of the load itself are caught too.
    MainMenuTest() {
        rt.engine().trace().setSink([this](const json& e) { trace.push_back(e); });
    }
    void enterMenu(const std::string& soun = "") { rt.loadScene(menuScene(soun), "_Menu"); }
    MainMenuController& menu() { return rt.component<MainMenuController>("Menu"); }
    platform::VehicleSettings& settings() { return rt.engine().services().get<platform::VehicleSettings>(); }
    bool shown(const std::string& path) { return rt.object(path).activeInHierarchy(); }
    float volume(const std::string& path) { return rt.component<platform::AudioSource>(path).volume; }
    // -1 stands for no tagged object. It differs from the 0 of a muted player, so a missing player
    // fails a check for silence.
    float musicVolume() {
        auto* m = rt.engine().findWithTag("music");
        return m ? m->getComponent<platform::AudioSource>()->volume : -1.0f;
    }
    bool musicPlaying() {
        auto* m = rt.engine().findWithTag("music");
        return m && m->getComponent<platform::AudioSource>()->isPlaying();
    }
    // Copies the matches in the order they were traced. The lookup runs on const objects, where
    // nlohmann's operator[] needs the key to exist, so each traced event must carry "event".
    std::vector<json> events(const std::string& name) const {
        std::vector<json> out;
        for (auto& e : trace)
            if (e["event"] == name) out.push_back(e);
        return out;
    }
    // Counts writes, not changes of value. A test's own setFloat is traced as well, so a test that
    // stores the key itself has to compare the count before and after.
    int writes(const std::string& key) const {
        int n = 0;
        for (auto& e : events("prefs")) n += e["key"] == key;
        return n;
    }
    // Which of the six steering pictures show, as "tilt wheel buttons" selected flags.
    std::string steeringPictures() {
        // The pairs are walked in a fixed order, so "-S-" is wheel steering. Exactly one picture
        // of a pair may show; before the steering set-up both are hidden, and a call then fails
        // its own expectation.
        std::string s;
        for (auto [selected, normal] :
             {std::pair{"Pics/TiltSelected", "Pics/Tilt"}, std::pair{"Pics/WheelSelected", "Pics/Wheel"},
              std::pair{"Pics/ButtonsSelected", "Pics/Buttons"}}) {
            EXPECT_NE(shown(selected), shown(normal)) << selected;
            s += shown(selected) ? 'S' : '-';
        }
        return s;
    }
};

TEST_F(MainMenuTest, OnAFreshStoreTheSteeringSetUpRunsAtAFifteenthAndTheSoundAtAFifthOfASecond) {
    enterMenu();
    EXPECT_EQ(rt.engine().app().targetFrameRate(), 30);
    rt.frames(8);  // 0.133 s
    // Both pictures hidden is the scene's own state, which tells a set-up that has not run from
    // one that chose another mode.
    EXPECT_FALSE(shown("Pics/ButtonsSelected"));
    EXPECT_FALSE(shown("Pics/Buttons"));
    rt.frames(1);  // 0.15 s: the steering pictures, for the driving package's default
    EXPECT_EQ(steeringPictures(), "--S");
    // The default mode is shown but not stored, so the key stays absent.
    EXPECT_FALSE(rt.prefs().hasKey("control"));
    EXPECT_FALSE(rt.prefs().hasKey("sound"));
    EXPECT_FALSE(shown("Pics/SoundOnSelected"));
    rt.frames(2);  // 0.183 s
    EXPECT_FALSE(rt.prefs().hasKey("sound"));
    EXPECT_EQ(rt.engine().findWithTag("music"), nullptr);
    rt.frames(1);  // 0.2 s: the sound set-up
    // The fallback of -1 tells a stored 1 from a key that is still missing.
    EXPECT_EQ(rt.prefs().getFloat("sound", -1), 1.0f);
    EXPECT_EQ(writes("sound"), 1);
    EXPECT_TRUE(shown("Pics/SoundOnSelected"));
    EXPECT_TRUE(shown("Pics/SoundOff"));
    EXPECT_FALSE(shown("Pics/SoundOffSelected"));
    EXPECT_FALSE(shown("Pics/SoundOn"));
    EXPECT_EQ(rt.engine().services().get<platform::SoundPlayer>().masterVolume(), 1.0f);
    // The template's 0.8 is gone, because the music's controller sets the volume from the stored
    // sound. The two menu sources keep what the scene gave them.
    EXPECT_FLOAT_EQ(musicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(volume("Whoosh"), 0.6f);
    EXPECT_FLOAT_EQ(volume("Engine"), 0.3f);
    // First frame: the backdrop shows and the black overlay goes.
    EXPECT_TRUE(shown("Backdrop"));
    EXPECT_FALSE(shown("Canvas/Black"));
}

// One store goes through menu, garage and menu again. The second menu loads its sources at 0.6 and
// 0.3 afresh, so their silence there has to come from the stored 0.
TEST_F(MainMenuTest, SoundOffSurvivesLeavingAndSoundOnRestoresTheAuthoredVolumes) {
    enterMenu();
    // Long enough for both delayed set-ups, at 0.15 s and 0.2 s; before the second there is no
    // music to check.
    rt.seconds(0.3);
    EXPECT_TRUE(musicPlaying());
    menu().soundOFF();
    EXPECT_EQ(rt.prefs().getFloat("sound", -1), 0.0f);
    EXPECT_EQ(volume("Whoosh"), 0.0f);
    EXPECT_EQ(volume("Engine"), 0.0f);
    EXPECT_EQ(musicVolume(), 0.0f);
    EXPECT_FALSE(musicPlaying()) << "with the sound off the music's voice stops";
    EXPECT_TRUE(shown("Pics/SoundOffSelected"));
    EXPECT_TRUE(shown("Pics/SoundOn"));

    // An empty scene brings no music of its own, so a tagged object found afterwards must be the
    // one carried over from the menu.
    rt.loadScene(R"({"objects": []})", "_Store");
    rt.frames(2);
    ASSERT_NE(rt.engine().findWithTag("music"), nullptr) << "the music survives the garage";
    enterMenu();
    rt.seconds(0.3);
    EXPECT_EQ(rt.engine().findAllWithTag("music").size(), 1u) << "no second music player";
    EXPECT_EQ(volume("Whoosh"), 0.0f);
    EXPECT_EQ(musicVolume(), 0.0f);
    EXPECT_TRUE(shown("Pics/SoundOffSelected"));

    // The volumes can't be read back from the sources here, as those stand at 0; the menu has to
    // have kept the authored ones from before the mute.
    menu().soundOn();
    EXPECT_EQ(rt.prefs().getFloat("sound", -1), 1.0f);
    EXPECT_FLOAT_EQ(volume("Whoosh"), 0.6f);
    EXPECT_FLOAT_EQ(volume("Engine"), 0.3f);
    EXPECT_FLOAT_EQ(musicVolume(), 1.0f);
    EXPECT_TRUE(musicPlaying());
    EXPECT_TRUE(shown("Pics/SoundOnSelected"));
    // Each button acts only from the exact opposite value.
    const int before = writes("sound");
    menu().soundOn();
    // 0.5 is neither the 1 that soundOFF needs nor the 0 that soundOn needs, so both presses leave
    // it alone. The one extra write counted below is this line's own.
    rt.prefs().setFloat("sound", 0.5f);
    menu().soundOFF();
    menu().soundOn();
    EXPECT_EQ(writes("sound"), before + 1);
    EXPECT_EQ(rt.prefs().getFloat("sound"), 0.5f);
}

// The scene lists one volume for two sources. The sound set-up is due at 0.2 s, so a press after
// one frame meets the list as it was authored, and must not read past its end.
TEST_F(MainMenuTest, AShortAuthoredVolumeListIsSizedFromTheSources) {
    // soundOn acts from a stored 0, so on a fresh store the early press would do nothing.
    rt.prefs().setFloat("sound", 0);
    enterMenu("0.5");
    rt.frames(1);
    // Before the set-up: the one listed volume, and nothing for the unlisted source.
    menu().soundOn();
    EXPECT_FLOAT_EQ(volume("Whoosh"), 0.5f);
    // The unlisted source gets 0 and not its authored 0.3, since the list is filled up to the
    // number of sources.
    EXPECT_EQ(volume("Engine"), 0.0f);
    ASSERT_EQ(menu().Soun.size(), 2u);
    rt.seconds(0.3);
    menu().soundOFF();
    menu().soundOn();
    EXPECT_FLOAT_EQ(volume("Whoosh"), 0.5f);
}

// One row holds what the store contained, the button pressed, and what must show and be written.
// The pictures use the form that steeringPictures returns.
struct SteeringCase {
    const char* stored;  // "control" before the menu opens; "" for none
    void (MainMenuController::*press)();
    const char* pictures;  // after the press
    const char* written;   // "" when the press writes nothing
};

class Steering : public MainMenuTest, public ::testing::WithParamInterface<SteeringCase> {};

// The press comes after the steering set-up at 0.15 s, so a row tests the button against the
// stored mode already in force.
TEST_P(Steering, TheStoredModeIsAppliedAndOnlyAChangeIsWritten) {
    const SteeringCase& c = GetParam();
    if (*c.stored) rt.prefs().setString("control", c.stored);
    // Taken after the test's own setString, so the difference below is what the menu wrote.
    const int before = writes("control");
    enterMenu();
    rt.seconds(0.3);
    (menu().*c.press)();
    EXPECT_EQ(steeringPictures(), c.pictures);
    // Two flags describe three modes: with "--S" both are false, which is button steering.
    const bool tilt = c.pictures[0] == 'S', wheel = c.pictures[1] == 'S';
    EXPECT_EQ(settings().useAccelerometerForSteering, tilt);
    EXPECT_EQ(settings().useSteeringWheelForSteering, wheel);
    EXPECT_EQ(writes("control") - before, *c.written ? 1 : 0);
    if (*c.written) {
        EXPECT_EQ(rt.prefs().getString("control"), c.written);
    }
}

// The first four rows press the mode in force, the next three change it. With "" and TiltControl,
// the default buttons give way to "S--" and "tlt" is stored for the first time.
INSTANTIATE_TEST_SUITE_P(Buttons, Steering,
                         ::testing::Values(
                             // Pressing the selected button again writes nothing and changes no picture.
                             SteeringCase{"", &MainMenuController::ButtonControl, "--S", ""},
                             SteeringCase{"tlt", &MainMenuController::TiltControl, "S--", ""},
                             SteeringCase{"strng", &MainMenuController::SteeringControl, "-S-", ""},
                             SteeringCase{"btc", &MainMenuController::ButtonControl, "--S", ""},
                             SteeringCase{"", &MainMenuController::TiltControl, "S--", "tlt"},
                             SteeringCase{"tlt", &MainMenuController::SteeringControl, "-S-", "strng"},
                             SteeringCase{"strng", &MainMenuController::ButtonControl, "--S", "btc"},
                             // A stored value that is no mode changes nothing.
                             SteeringCase{"sideways", &MainMenuController::SteeringControl, "-S-", "strng"}),
                         [](const auto& param) { return "case" + std::to_string(param.index); });

// The settings are an engine service and so outlive the menu's scene. The 0.2 s are needed because
// "strng" is not applied before the set-up at 0.15 s.
TEST_F(MainMenuTest, AStoredModeHoldsInTheSharedSettingsAfterTheMenu) {
    rt.prefs().setString("control", "strng");
    enterMenu();
    rt.seconds(0.2);
    rt.loadScene(R"({"objects": []})", "_Store");
    rt.frames(1);
    EXPECT_EQ(settings().steeringMode(), platform::SteeringMode::Wheel);
}

TEST_F(MainMenuTest, PanelsSwapAndTheQuitDialogGoesBackToTheMainPanel) {
    enterMenu();
    rt.seconds(0.3);
    menu().settings();
    EXPECT_TRUE(shown("Canvas/Settings"));
    EXPECT_FALSE(shown("Canvas/Main"));
    menu().back();
    EXPECT_FALSE(shown("Canvas/Settings"));
    EXPECT_TRUE(shown("Canvas/Main"));
    // The dialog is put up by hand with the main panel hidden, so that Dissmissquit has two
    // visible changes to make.
    rt.object("Canvas/QuitDialog").setActive(true);
    rt.object("Canvas/Main").setActive(false);
    menu().Dissmissquit();
    EXPECT_FALSE(shown("Canvas/QuitDialog"));
    EXPECT_TRUE(shown("Canvas/Main"));
    // Each of the three clicked at the "sound" volume.
    auto sounds = events("sound");
    ASSERT_EQ(sounds.size(), 3u);
    for (auto& s : sounds) {
        EXPECT_EQ(s["clip"], "click");
        EXPECT_EQ(s["volume"], 1.0);
    }
    EXPECT_FALSE(rt.engine().quitRequested());
    menu().QuitYes();
    EXPECT_TRUE(rt.engine().quitRequested());
    EXPECT_EQ(events("sound").size(), 4u) << "YES clicks too as the game goes";
}

// The analytics component is in the start scene, so that scene is loaded first and given a frame.
// The service belongs to the engine and is still there when the menu reports.
TEST_F(MainMenuTest, PlayHidesTheMenuAsksForTheGarageAndReportsAfterTheRequest) {
    rt.loadScene(R"({"objects": [{"name": "Services", "components": [{"type": "GameAnalytics"}]}]})", "_Startup");
    rt.frames(1);
    enterMenu();
    rt.seconds(0.3);
    menu().play();
    EXPECT_FALSE(shown("Canvas/Main"));
    EXPECT_EQ(events("sound").size(), 1u);
    auto& service = rt.engine().services().get<platform::analytics::AnalyticsService>();
    ASSERT_EQ(service.events().size(), 2u);
    EXPECT_EQ(service.events()[1].name, "3.0.07Play");
    // Still the menu until the frame ends; then the garage is asked for.
    EXPECT_EQ(rt.engine().activeScene().name(), "_Menu");
    EXPECT_TRUE(rt.engine().scenes().busy());
}

// The links are traced in the order of the presses, so the index ties an address to its button. A
// refused link still leaves an event and still clicks, which is why both counts are five.
TEST_F(MainMenuTest, LinksOpenTheirAddressesAndEachClicks) {
    enterMenu();
    rt.seconds(0.3);
    menu().more();
    menu().PrivacyPolicy();
    menu().Rate();
    menu().OpenPromoA();
    menu().OpenPromoB();
    auto urls = events("url");
    ASSERT_EQ(urls.size(), 5u);
    EXPECT_EQ(urls[0]["url"], "https://stuntrun.example/studio");
    EXPECT_EQ(urls[1]["url"], "https://stuntrun.example/privacy");
    EXPECT_EQ(urls[2]["url"], "https://stuntrun.example/games/stuntrun");
    EXPECT_EQ(urls[3]["url"], "https://stuntrun.example/games/offroad");
    // A scene value that is no https address goes nowhere.
    EXPECT_EQ(urls[4].value("refused", false), true);
    EXPECT_EQ(events("sound").size(), 5u);
}

// The title screen and the menu say the game's one tagline, its shadow the same words.
TEST(Tagline, TheSplashAndTheMenuSayTheSameTagline) {
    // Collects four strings, text and shadow from two scenes, so one comparison with four copies
    // covers them.
    std::vector<std::string> said;
    for (auto [scene, title] : {std::pair{"_Startup", "Canvas/Title"}, std::pair{"_Menu", "Canvas/Main/Title"}}) {
        // A runtime for each scene, so nothing the first one leaves behind can answer for the
        // second.
        test::TestRuntime rt;
        std::ifstream in(std::string(STUNT_CONTENT_DIR) + "/scenes/" + scene + ".json");
        rt.loadScene({std::istreambuf_iterator<char>(in), {}}, scene);
        for (const char* part : {"/Tagline/Text", "/Tagline/Shadow"})
            said.push_back(rt.component<platform::TextLabel>(std::string(title) + part).text);
    }
    EXPECT_EQ(said, std::vector<std::string>(4, "TRAPS  -  JUMPS  -  NITRO"));
}

// Every voice the game starts, with the game time it started at.
class RecordingOutput final : public platform::AudioOutput {
public:
    // The clock is borrowed, not owned, and has to live as long as this output.
    explicit RecordingOutput(const platform::GameClock& clock) : clock_(clock) {}
    std::vector<std::pair<std::string, double>> starts;
    void setMasterVolume(float) override {}
    void playOneShot(const std::string&, const platform::Vec3&, float) override {}
    // The new size serves as the voice's id, so the first voice is 1 and no two share a number.
    platform::VoiceId startVoice(const std::string& clip, float, float, bool) override {
        // Unscaled time runs on while the game is frozen, so a freeze shows up as a longer gap
        // between two starts.
        starts.emplace_back(clip, clock_.unscaledTime());
        return starts.size();
    }
    void updateVoice(platform::VoiceId, float, float, bool) override {}
    void stopVoice(platform::VoiceId) override {}
    bool voicePlaying(platform::VoiceId) const override { return false; }

private:
    const platform::GameClock& clock_;
};

// The starts fall 5, 15 and 25 s after the first tick, so 26 s hold three of them and leave the
// fourth about 9 s away.
TEST(Audiorepeater, PlaysFiveSecondsAfterItsFirstFrameThenEveryTenAndStandsStillWhenFrozen) {
    test::TestRuntime rt;
    auto out = std::make_unique<RecordingOutput>(rt.engine().clock());
    // Taken before the move, as the pointer is empty afterwards.
    RecordingOutput& rec = *out;
    rt.engine().services().get<platform::SoundPlayer>().setOutput(std::move(out));
    rt.loadScene(R"({"objects": [{"name": "Horn", "components": [
        {"type": "AudioSource", "clip": "click"}, {"type": "Audiorepeater"}]}]})");
    rt.seconds(26);
    // The first frame is the first tick, at 1/60 s.
    const double first = 1.0 / 60;
    ASSERT_EQ(rec.starts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(rec.starts[i].second, first + 5 + 10.0 * i, 1e-6);
    rt.engine().clock().setTimeScale(0);
    rt.seconds(30);
    EXPECT_EQ(rec.starts.size(), 3u);
    rt.engine().clock().setTimeScale(1);
    rt.seconds(10);
    ASSERT_EQ(rec.starts.size(), 4u);
    // 35 s of running time plus the 30 s frozen, about 65.02 s on the unscaled clock.
    EXPECT_NEAR(rec.starts[3].second, first + 35 + 30, 1e-6);
}

// The volume is the stored sound times vol, with two special rows: nothing stored counts as
// silence, and a vol of 0 means no scaling, so sound 1 gives 1. The source's authored 0.7 survives
// in none of the four.
TEST(SoundController, FollowsTheStoredSoundScaledByItsFactorAndStartsNoVoiceWhenSilent) {
    struct Case {
        const char* sound;  // "" for none stored
        float vol;
        float expected;
    };
    for (Case c : {Case{"", 0, 0}, Case{"1", 0, 1}, Case{"1", 0.4f, 0.4f}, Case{"0", 0.4f, 0}}) {
        std::vector<json> sources;  // before the runtime, which still writes as it closes
        test::TestRuntime rt;
        rt.engine().trace().setSink([&](const json& e) {
            if (e["event"] == "source") sources.push_back(e);
        });
        if (*c.sound) rt.prefs().setFloat("sound", std::stof(c.sound));
        rt.loadScene(R"({"objects": [{"name": "Music", "components": [
            {"type": "AudioSource", "clip": "menu_music", "loop": true, "volume": 0.7},
            {"type": "SoundController", "vol": )" +
                     std::to_string(c.vol) + "}]}]}");
        const auto& music = rt.component<platform::AudioSource>("Music");
        EXPECT_FLOAT_EQ(music.volume, c.expected) << "sound " << c.sound << " vol " << c.vol;
        EXPECT_EQ(music.isPlaying(), c.expected > 0) << "sound " << c.sound << " vol " << c.vol;
        // A final volume of 0 is not enough: a voice started first and muted later would have left
        // a "source" event.
        if (c.expected == 0) {
            EXPECT_TRUE(sources.empty()) << "sound " << c.sound << ": a silent voice was started";
        }
    }
}

}  // namespace
