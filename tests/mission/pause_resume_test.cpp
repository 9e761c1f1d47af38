// Resuming a pause: the pause's pending freeze never outlives the resume, the volume
// comes back as the sound setting says, and a resume into the boost tutorial returns
// to its freeze.
#include <gtest/gtest.h>

#include "platform/audio/sound_player.h"
#include "tests/mission/mission_fixture.h"

namespace {

using test::MissionTest;

TEST_F(MissionTest, AResumeWithinTheFreezeDelayLeavesTheGameRunning) {
    struct Case {
        float sound;
        int framesBeforeResume;  // the freeze comes 3 frames (0.05 s) after the pause
    };
    for (Case c : {Case{1, 0}, Case{1, 2}, Case{0, 1}}) {
        struct Run : MissionTest {
            void TestBody() override {}
        } run;
        run.prefs().setInt("tut", 1);
        run.prefs().setFloat("sound", c.sound);
        run.start(1);
        run.gm().StartEngine();
        run.rt.frames(10);
        run.gm().pause();
        run.rt.frames(c.framesBeforeResume);
        run.gm().unpause();
        run.rt.seconds(1);
        EXPECT_EQ(run.rt.engine().clock().timeScale(), 1.0f) << "resumed after " << c.framesBeforeResume;
        EXPECT_EQ(run.rt.engine().services().get<platform::SoundPlayer>().masterVolume(), c.sound);
        EXPECT_FALSE(GameManager::p);
        EXPECT_TRUE(run.shown("Canvas/GamePlayUI"));
    }
}

TEST_F(MissionTest, AResumeDuringTheTutorialReturnsToItsFreezeAndNothingFreezesLater) {
    prefs().setFloat("sound", 1);
    start(1);
    gm().StartEngine();
    rt.seconds(3.1);
    ASSERT_EQ(rt.engine().clock().timeScale(), 0.0f);
    ASSERT_TRUE(shown("Canvas/NosTutorial"));
    gm().pause();
    rt.seconds(2);  // the clock is frozen, so the pause's freeze is still pending
    gm().unpause();
    EXPECT_EQ(rt.engine().clock().timeScale(), 0.0f);
    EXPECT_TRUE(shown("Canvas/NosTutorial"));
    EXPECT_EQ(rt.engine().services().get<platform::SoundPlayer>().masterVolume(), 1.0f);
    // The boost ends the tutorial: the game runs and stays running and audible.
    prefs().setInt("tut", 1);
    rt.engine().clock().setTimeScale(1);
    rt.seconds(1);
    EXPECT_EQ(rt.engine().clock().timeScale(), 1.0f);
    EXPECT_EQ(rt.engine().services().get<platform::SoundPlayer>().masterVolume(), 1.0f);
}

TEST_F(MissionTest, ACompletionsFreezeIsNotCancelledByAResume) {
    start(1);
    gm().MissionCompleted();
    gm().unpause();
    rt.seconds(0.2);
    EXPECT_EQ(rt.engine().clock().timeScale(), 0.0f);
}

}  // namespace
