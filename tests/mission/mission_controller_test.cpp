// The mission controller: rewards, ratings and unlocks, pause, the two endings and
// how they meet, the tutorial freeze, and the ways out.
#include <gtest/gtest.h>

#include "mission/McompChecker.h"
#include "platform/audio/sound_player.h"
#include "platform/ui/graphics.h"
#include "state/cash.h"
#include "state/keys.h"
#include "tests/mission/mission_fixture.h"

namespace {

using test::MissionTest;

// GetLevelReward takes the level from the preference at each call, so one loaded scene serves the
// whole table, and levels beyond the fixture's three courses need no scene of their own. Level 20,
// which a later test also treats as out of range, pays 0.
TEST_F(MissionTest, TheRewardTablePaysEachLevelAndLevelThirteenPaysEightyThousand) {
    const std::vector<std::pair<int, int>> table = {{1, 8000},   {2, 9000},   {8, 11000}, {13, 80000},
                                                    {15, 12000}, {19, 12000}, {20, 0}};
    start(1);
    for (auto [level, reward] : table) {
        prefs().setInt("currentlevel", level);
        EXPECT_EQ(gm().GetLevelReward(), reward) << "level " << level;
    }
    // The reward is added to what is there, 500 + 80,000 = 80,500, while the panel names the
    // reward alone.
    prefs().setInt("currentlevel", 13);
    prefs().setInt("cash", 500);
    gm().MissionCompleted();
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/MissionComplete/Reward").text, "$80,000");
    EXPECT_EQ(prefs().getInt("cash"), 80500);
}

// The expected rating is the mean of the health bar and the share of time left. Level 1 has 90 s
// in the fixture, so after 45 s it is (1 + 0.5) / 2 = 0.75.
TEST_F(MissionTest, FullHealthWithHalfTheTimeLeftRatesThreeQuarters) {
    // With the tutorial already done, the clock is not stopped three seconds after ignition, which
    // would keep the countdown from reaching half.
    prefs().setInt("tut", 1);
    prefs().setInt("unlockedlevel", 1);
    start(1);
    gm().StartEngine();
    rt.frames(1);
    rt.seconds(45);
    // Drops what loading and driving recorded, so the order checked below holds only what the
    // completion writes.
    trace.clear();
    gm().MissionCompleted();
    // One frame of countdown is 1/60 s out of 90 s, about 0.000185, so the tolerance allows for a
    // frame more or less.
    EXPECT_NEAR(prefs().getFloat("star1"), 0.75f, 1.0f / 60 / 90 + 1e-4);
    EXPECT_EQ(prefs().getInt("unlockedlevel"), 2);
    EXPECT_EQ(prefs().getInt("cash"), 8000);
    EXPECT_TRUE(GameManager::mc);
    EXPECT_TRUE(shown("Canvas/MissionComplete"));
    EXPECT_FALSE(shown("Canvas/GamePlayUI"));
    EXPECT_NEAR(rt.component<platform::FillImage>("Canvas/MissionComplete/Star").fillAmount(),
                prefs().getFloat("star1"), 1e-6);
    // Order: rating and unlock, the save, then the reward.
    std::vector<std::string> order;
    for (auto& e : trace)
        if (e["event"] == "save")
            order.push_back("save");
        else if (e["event"] == "prefs")
            order.push_back(e["key"]);
    // The reward is saved as well, so a crash right after the finish keeps it.
    EXPECT_EQ(order, (std::vector<std::string>{"star1", "unlockedlevel", "save", "cash", "save"}));
    // Five frames at 60 per second are 0.083 s, short of the 0.1 s delay, and two more make 0.117
    // s, just past it. Checking both sides shows that the freeze comes neither at once nor late.
    rt.frames(5);
    EXPECT_EQ(rt.engine().clock().timeScale(), 1.0f);
    rt.frames(2);  // 0.1 s after completion
    EXPECT_EQ(rt.engine().clock().timeScale(), 0.0f);
    EXPECT_EQ(rt.engine().services().get<platform::SoundPlayer>().masterVolume(), 0.0f);
}

// Completing level n unlocks n + 1 only if that is further than the player has come: level 5 with
// 5 unlocked gives 6, while level 3 with 6 unlocked leaves 6.
TEST_F(MissionTest, UnlockingMovesOnlyForwardAndTheLatestRatingWins) {
    struct Case {
        int level, unlocked, expectUnlocked;
    };
    for (Case c : {Case{5, 5, 6}, Case{5, 6, 6}, Case{3, 6, 6}, Case{15, 15, 16}}) {
        // A new runtime for each case keeps preferences from carrying over. The manager gets none
        // of its scene references, so completion must still move the unlock with no panel, bar or
        // label to update.
        test::TestRuntime fresh;
        fresh.prefs().setInt("unlockedlevel", c.unlocked);
        fresh.prefs().setInt("currentlevel", c.level);
        GameManager& manager = fresh.engine().createObject("gm").addComponent<GameManager>();
        manager.MissionCompleted();
        EXPECT_EQ(fresh.prefs().getInt("unlockedlevel"), c.expectUnlocked) << "level " << c.level;
    }
    // A worse second run overwrites the first rating.
    prefs().setFloat("star1", 0.9f);
    start(1);
    gm().MissionCompleted();  // never started: the countdown bar still shows its scene value
    const float first = prefs().getFloat("star1");
    // The rating reads the fill of the health bar, so lowering it is enough to make the second run
    // the worse one.
    rt.component<platform::FillImage>("Canvas/GamePlayUI/HealthBar").setFillAmount(0.2f);
    gm().MissionCompleted();
    EXPECT_LT(prefs().getFloat("star1"), first);
}

TEST(CashChange, SaturatesAtTheTopAndNeverGoesBelowZero) {
    struct Case {
        std::int32_t cash;
        std::int64_t change;
        std::int32_t expected;
    };
    // The sum has to be formed in 64 bits and then held between 0 and INT32_MAX: 2147483000 + 8000
    // is 2147491000, beyond the top of 2147483647. A negative balance counts as it stands, so -5 +
    // 10000 is 9995, while INT32_MIN + 8000 is still negative and ends at 0.
    for (Case c : {Case{500, 8000, 8500}, Case{2147483000, 8000, INT32_MAX}, Case{INT32_MAX, 10000, INT32_MAX},
                   Case{60000, -60000, 0}, Case{1000, -60000, 0}, Case{-5, 10000, 9995}, Case{INT32_MIN, 8000, 0},
                   Case{0, INT64_MAX, INT32_MAX}, Case{INT32_MAX, INT64_MIN, 0}})
        EXPECT_EQ(state::cashAfter(c.cash, c.change), c.expected) << c.cash << " + " << c.change;
}

// The sign goes before the dollar. INT64_MIN is in the table because it has no positive
// counterpart in 64 bits, so a formatter that simply negated the amount would overflow.
TEST(CashText, EveryAmountHasItsDollarAndItsThousandsGrouped) {
    const std::pair<std::int64_t, const char*> table[] = {{0, "$0"},
                                                          {999, "$999"},
                                                          {1000, "$1,000"},
                                                          {60000, "$60,000"},
                                                          {220000, "$220,000"},
                                                          {1234567, "$1,234,567"},
                                                          {INT32_MAX, "$2,147,483,647"},
                                                          {-12000, "-$12,000"},
                                                          {INT64_MIN, "-$9,223,372,036,854,775,808"}};
    for (auto [amount, text] : table) EXPECT_EQ(state::cashText(amount), text) << amount;
}

TEST_F(MissionTest, ACompletionNearTheTopOfTheCashRangeStopsThereAndAStrangeLevelUnlocksNothing) {
    start(1);
    prefs().setInt("cash", 2147483000);
    gm().MissionCompleted();
    EXPECT_EQ(prefs().getInt("cash"), INT32_MAX);
    // Only a damaged store holds these levels; none of them rates or unlocks anything.
    for (int level : {0, -1, INT32_MIN, INT32_MAX, 20}) {
        // INT32_MAX is among the levels because the level after it does not fit in an int, and 20
        // because it is the first one past the rewarded range.
        test::TestRuntime fresh;
        std::vector<nlohmann::json> logs;
        // Exactly one log line is expected below, the warning about the level, so any other line
        // logged by this bare runtime fails the case too.
        fresh.engine().trace().setSink([&](const nlohmann::json& e) {
            if (e["event"] == "log") logs.push_back(e);
        });
        // Values other than the defaults, so that a store left alone can be told from one that was
        // reset.
        fresh.prefs().setInt("unlockedlevel", 3);
        fresh.prefs().setInt("currentlevel", level);
        fresh.prefs().setInt("cash", 100);
        GameManager& manager = fresh.engine().createObject("gm").addComponent<GameManager>();
        manager.MissionCompleted();
        EXPECT_EQ(fresh.prefs().getInt("unlockedlevel"), 3) << "level " << level;
        EXPECT_FALSE(fresh.prefs().hasKey(state::starKey(level))) << "level " << level;
        EXPECT_EQ(fresh.prefs().getInt("cash"), 100) << "level " << level;
        ASSERT_EQ(logs.size(), 1u) << "level " << level;
        EXPECT_EQ(logs[0]["level"], "warning");
    }
}

TEST_F(MissionTest, PauseFreezesAMomentLaterAndResumeRestoresPlay) {
    prefs().setInt("tut", 1);
    prefs().setFloat("sound", 1);
    start(1);
    gm().StartEngine();
    rt.frames(10);
    gm().pause();
    EXPECT_TRUE(GameManager::p);
    EXPECT_TRUE(shown("Canvas/Pause"));
    EXPECT_FALSE(shown("Canvas/GamePlayUI"));
    EXPECT_EQ(rt.engine().services().get<platform::SoundPlayer>().masterVolume(), 0.0f);
    // The sound and the panels change within the call, but the clock still runs until the delayed
    // freeze.
    EXPECT_EQ(rt.engine().clock().timeScale(), 1.0f);
    rt.frames(3);  // 0.05 s
    EXPECT_EQ(rt.engine().clock().timeScale(), 0.0f);
    // Taken after the freeze, since the countdown can still lose time in the frames before it.
    const float remaining = timer().RemainingTime;
    rt.seconds(5);
    EXPECT_EQ(timer().RemainingTime, remaining);  // the countdown stands still
    gm().unpause();
    EXPECT_FALSE(GameManager::p);
    EXPECT_EQ(rt.engine().clock().timeScale(), 1.0f);
    EXPECT_EQ(rt.engine().services().get<platform::SoundPlayer>().masterVolume(), 1.0f);
    EXPECT_TRUE(shown("Canvas/GamePlayUI"));
    EXPECT_FALSE(shown("Canvas/Pause"));
}

TEST_F(MissionTest, AFailureShowsItsPanelAfterOneAndAHalfSecondsThenFreezes) {
    start(1);
    gm().MissionFailed();
    EXPECT_TRUE(GameManager::mf);
    EXPECT_FALSE(shown("Canvas/GamePlayUI"));
    // The panel is due at 1.5 s: 1.45 s is just before it, 1.55 s just after, and by 1.67 s the
    // clock must have stopped.
    rt.seconds(1.45);
    EXPECT_FALSE(shown("Canvas/MissionFail"));
    rt.seconds(0.1);
    EXPECT_TRUE(shown("Canvas/MissionFail"));
    rt.seconds(0.12);
    EXPECT_EQ(rt.engine().clock().timeScale(), 0.0f);
    ASSERT_EQ(events("mission", "failed").size(), 1u);
    EXPECT_EQ(events("mission", "failed")[0]["ignored"], false);
    // A failure that named no reason still says something.
    EXPECT_EQ(events("mission", "failed")[0]["reason"], "GAME OVER");
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/FailReason").text, "GAME OVER");
}

TEST_F(MissionTest, FailuresAreIgnoredAfterCompletionAndWhilePaused) {
    start(1);
    gm().MissionCompleted();
    gm().MissionFailed();
    EXPECT_FALSE(GameManager::mf);
    // The flag is static and the completion left it set, which alone would make the next failure
    // ignored. Clearing it leaves the pause as the reason for the second refusal.
    GameManager::mc = false;
    gm().pause();
    gm().MissionFailed();
    EXPECT_FALSE(GameManager::mf);
    auto failed = events("mission", "failed");
    // A refused failure is still traced, marked as ignored, so both attempts are counted although
    // mf stayed false.
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0]["ignored"], true);
    EXPECT_EQ(failed[1]["ignored"], true);
}

TEST_F(MissionTest, ACompletionWithinTheFailureDelayShowsOnlyTheCompletionPanel) {
    start(1);
    gm().MissionFailed();
    rt.seconds(1);
    // One second in, the failure panel is still half a second away. The wait that follows reaches
    // past the moment it was due.
    gm().MissionCompleted();
    rt.seconds(1);
    EXPECT_TRUE(shown("Canvas/MissionComplete"));
    EXPECT_FALSE(shown("Canvas/MissionFail"));
}

TEST_F(MissionTest, ACarThatReachesTheFinishAfterTheFailurePanelStillCompletes) {
    prefs().setInt("unlockedlevel", 1);
    start(1);
    gm().MissionFailed();
    rt.seconds(2);
    ASSERT_TRUE(shown("Canvas/MissionFail"));
    // The failure panel is up by now, yet mf does not block the completion: the unlock and the
    // reward are given as usual, and both panels are active together.
    gm().MissionCompleted();
    EXPECT_TRUE(shown("Canvas/MissionFail"));
    EXPECT_TRUE(shown("Canvas/MissionComplete"));
    EXPECT_EQ(prefs().getInt("unlockedlevel"), 2);
    EXPECT_EQ(prefs().getInt("cash"), 8000);
}

TEST_F(MissionTest, IgnitionStartsTheEngineTheTrackerAndTheCountdownAndShowsTheControls) {
    prefs().setInt("tut", 1);
    start(1);
    // The crash tracker and the countdown stay disabled until ignition, so waiting at the start
    // costs neither health nor time.
    EXPECT_FALSE(tracker().enabled());
    EXPECT_FALSE(timer().enabled());
    EXPECT_FALSE(car().engineRunning());
    gm().StartEngine();
    // Starting and running are separate states: the call only begins the start, and the engine
    // must be running a second later.
    EXPECT_TRUE(car().engineStarting());
    EXPECT_TRUE(tracker().enabled());
    EXPECT_TRUE(timer().enabled());
    EXPECT_TRUE(shown("Canvas/CarControls"));
    EXPECT_FALSE(shown("Canvas/IgnitionButton"));
    EXPECT_EQ(car().targetDirection.get(), &rt.object("Direction"));
    rt.seconds(1);
    EXPECT_TRUE(car().engineRunning());
}

TEST_F(MissionTest, TheTutorialFreezesThreeSecondsAfterIgnitionOnlyUntilItIsDone) {
    for (int tut : {0, 1}) {
        // A gtest fixture stays abstract until TestBody is defined, so the empty override makes it
        // possible to create one inside a test. Each pass of the loop thus has its own engine and
        // preferences. gtest does not call SetUp or TearDown on such an object.
        struct Run : MissionTest {
            void TestBody() override {}
        } run;
        run.prefs().setInt("tut", tut);
        run.start(1);
        run.gm().StartEngine();
        // 2.9 s and 3.1 s lie on either side of the three-second mark. With tut at 1 the clock
        // must run on through both.
        run.rt.seconds(2.9);
        EXPECT_EQ(run.rt.engine().clock().timeScale(), 1.0f);
        run.rt.seconds(0.2);
        EXPECT_EQ(run.rt.engine().clock().timeScale(), tut == 0 ? 0.0f : 1.0f) << "tut " << tut;
        EXPECT_EQ(run.shown("Canvas/NosTutorial"), tut == 0);
        EXPECT_EQ(run.rt.engine().app().asyncUploadBufferSize(), 16);
        EXPECT_EQ(run.rt.engine().app().asyncUploadTimeSlice(), 4);
    }
}

TEST_F(MissionTest, EveryWayOutRestoresTheClockFirst) {
    struct Way {
        void (GameManager::*handler)();
        const char* scene;
        float volume;  // master volume after leaving
    };
    for (Way way : {Way{&GameManager::replay, "_GamePlay", 0}, Way{&GameManager::Menu, "_LevelScreen", 1},
                    // After a completion the level screen must not stay silent.
                    Way{&GameManager::next, "_LevelScreen", 1}}) {
        struct Run : MissionTest {
            void TestBody() override {}
        } run;
        run.start(1);
        run.gm().MissionCompleted();
        run.rt.seconds(0.2);
        // The clock has to be stopped before the handler is called, or the check for 1 below would
        // hold even if the handler did nothing. The 0.2 s above outlasts the 0.1 s delay of the
        // freeze.
        ASSERT_EQ(run.rt.engine().clock().timeScale(), 0.0f);
        (run.gm().*way.handler)();
        EXPECT_EQ(run.rt.engine().clock().timeScale(), 1.0f);
        // Completion set the volume to 0. Replay leaves it there, and the two ways to the level
        // screen bring it back to 1.
        EXPECT_EQ(run.rt.engine().services().get<platform::SoundPlayer>().masterVolume(), way.volume);
        if (way.handler != &GameManager::replay) {
            EXPECT_EQ(run.rt.engine().app().asyncUploadBufferSize(), 256);
        }
    }
}

TEST_F(MissionTest, TheMenuMusicIsGoneOnceTheGameplaySceneIsCreated) {
    auto& music = rt.engine().createObject("Music");
    music.setTag("music");
    // Kept across scenes, the object would survive the load in start, so gameplay itself has to
    // find it by its tag and remove it.
    rt.engine().keepAcrossScenes(music);
    prefs().setFloat("sound", 1);
    start(1);
    EXPECT_EQ(rt.engine().findWithTag("music"), nullptr);
    EXPECT_EQ(rt.engine().services().get<platform::SoundPlayer>().masterVolume(), 1.0f);
}

}  // namespace
