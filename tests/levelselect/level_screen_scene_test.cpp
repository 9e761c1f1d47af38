// The level screens' scene files are written by the builder; they must match what it
// makes now, load, and show the ring as the player meets it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "builder/level_screens.h"
#include "levelselect/Levels.h"
#include "levelselect/LevelsR.h"
#include "platform/audio/sound_player.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/support/test_runtime.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LevelScreenScenes, TheCommittedScenesAreWhatTheBuilderMakes) {
    EXPECT_TRUE(builder::buildLevelScreen() ==
                nlohmann::json::parse(readText(STUNT_CONTENT_DIR "/scenes/_LevelScreen.json")))
        << "content/scenes/_LevelScreen.json is stale: run build/stuntrun build-level-screens";
    EXPECT_TRUE(builder::buildLevelPages() ==
                nlohmann::json::parse(readText(STUNT_CONTENT_DIR "/scenes/_LevelPages.json")))
        << "content/scenes/_LevelPages.json is stale: run build/stuntrun build-level-screens";
}

TEST(LevelScreenScenes, TheRingStandsWithTheHighestUnlockedLevelInFrontAndTakingTheTouch) {
    test::TestRuntime rt;
    rt.prefs().setInt("unlockedlevel", 7);
    rt.prefs().setFloat("sound", 0);  // sound off
    rt.loadScene(readText(STUNT_CONTENT_DIR "/scenes/_LevelScreen.json"), "_LevelScreen");
    rt.seconds(2);
    LevelsR& ring = rt.component<LevelsR>("Screen");
    EXPECT_EQ(ring.counter, 7);
    ASSERT_NE(rt.engine().findWithTag("music"), nullptr) << "the music starts here when none plays";
    EXPECT_FLOAT_EQ(rt.engine().findWithTag("music")->getComponent<platform::AudioSource>()->volume, 0.0f)
        << "silent while the sound is off";
    EXPECT_TRUE(rt.object("RingView/Ring/Level8/Lock").activeSelf());
    EXPECT_FALSE(rt.object("RingView/Ring/Level7/Lock").activeSelf());

    // The front card is the nearest: it takes a touch at its centre though the cards
    // behind it overlap there.
    const auto& front = rt.component<platform::RectTransform>("RingView/Ring/Level7");
    EXPECT_EQ(platform::UiSystem::hitAt(rt.engine(), front.screenCenter()), &front.object());
    EXPECT_NEAR(front.screenCenter().x, 640, 8);
    // The play button and the arrows lie outside the swipe area.
    for (const char* path : {"Controls/PlayPanel/Play", "Controls/Left", "Controls/Right", "Controls/BackButton"}) {
        const platform::Vec2 c = rt.component<platform::RectTransform>(path).screenCenter();
        EXPECT_FALSE(ring.TouchArea.contains({c.x, 720 - c.y})) << path;
    }
}

TEST(LevelScreenScenes, ThePagedSelectorLoads) {
    test::TestRuntime rt;
    rt.prefs().setInt("unlockedlevel", 4);
    rt.loadScene(readText(STUNT_CONTENT_DIR "/scenes/_LevelPages.json"), "_LevelPages");
    rt.seconds(1.5);
    EXPECT_EQ(rt.component<Levels>("Selector").counter, 4);
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/Page/Number").text, "4");
    EXPECT_TRUE(rt.object("Canvas/NextButton").activeSelf());
}

}  // namespace
