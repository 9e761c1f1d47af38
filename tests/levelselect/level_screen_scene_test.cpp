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
#include "platform/ui/controls.h"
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

// With level 7 the highest unlocked: the card in front after some steps of the ring, how
// PLAY looks, and what a press of it says.
TEST(LevelScreenScenes, PlayIsGreyedWhileTheFrontLevelIsLockedAndAPressSaysWhichLevelToFinish) {
    struct Case {
        int stepsBack;  // right arrow presses: each raises the front level by one
        int front;
        const char* notice;  // empty: the level starts
    };
    for (Case c :
         {Case{1, 8, "FINISH LEVEL 7 FIRST"}, Case{8, 15, "FINISH LEVEL 14 FIRST"}, Case{0, 7, ""}, Case{9, 1, ""}}) {
        SCOPED_TRACE(c.front);
        test::TestRuntime rt;
        rt.prefs().setInt("unlockedlevel", 7);
        rt.loadScene(readText(STUNT_CONTENT_DIR "/scenes/_LevelScreen.json"), "_LevelScreen");
        rt.frames(1);
        LevelsR& ring = rt.component<LevelsR>("Screen");
        const platform::Color green = rt.component<platform::FillImage>("Controls/PlayPanel").color;
        for (int k = 0; k < c.stepsBack; ++k) ring.Back();
        ASSERT_EQ(ring.counter, c.front);
        const bool locked = *c.notice != 0;
        const auto& panel = rt.component<platform::FillImage>("Controls/PlayPanel");
        EXPECT_EQ(panel.color == ring.lockedColor, locked);
        EXPECT_EQ(panel.color == green, !locked);
        EXPECT_FLOAT_EQ(rt.component<platform::TextLabel>("Controls/PlayPanel/Caption").color.a, locked ? 0.45f : 1);
        ring.load();
        EXPECT_EQ(rt.object("Controls/Notice/Plate").activeSelf(), locked);
        EXPECT_EQ(rt.component<platform::TextLabel>("Controls/Notice/Plate/Text").text, c.notice);
        EXPECT_EQ(rt.object("Loading/LoadingScreen").activeSelf(), !locked);
    }
}

TEST(LevelScreenScenes, ThePagedSelectorsLockSaysWhichLevelToFinish) {
    test::TestRuntime rt;
    rt.prefs().setInt("unlockedlevel", 4);
    rt.loadScene(readText(STUNT_CONTENT_DIR "/scenes/_LevelPages.json"), "_LevelPages");
    rt.seconds(1.5);
    Levels& pages = rt.component<Levels>("Selector");
    pages.next();
    ASSERT_TRUE(rt.object("Canvas/Page/LockButton").activeSelf());
    for (const auto& press : rt.component<platform::UiButton>("Canvas/Page/LockButton").onClick) press.fire();
    EXPECT_TRUE(rt.object("Canvas/Notice/Plate").activeSelf());
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/Notice/Plate/Text").text, "FINISH LEVEL 4 FIRST");
    EXPECT_FALSE(rt.object("Loading/LoadingScreen").activeSelf());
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
