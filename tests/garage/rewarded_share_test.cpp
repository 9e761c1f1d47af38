// The timed reward button: when it can be pressed, what it shows while the player
// waits, and the moment it keeps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "garage/RewardedShare.h"
#include "platform/core/engine.h"
#include "platform/core/wall_clock.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/font_atlas.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_draw_list.h"
#include "state/keys.h"
#include "tests/support/test_runtime.h"

namespace {

// Plays a timed reward button in a small scene against a clock that stands still. The tests store
// a last-press moment or press the button, move the clock by hand, run a frame so the button
// catches up, and then read the label, the pressable flag and the fading. The moment lives in the
// prefs as a decimal tick count, so it outlasts a reload of the scene. The last two tests leave
// the button aside and check the clock's arithmetic, the parsing of tick strings and the layout of
// a tab.
constexpr std::uint64_t kHour = 3600ull * platform::WallClock::kTicksPerSecond;
constexpr std::uint64_t kNow = platform::WallClock::kFixedStart;

class RewardedShareTest : public ::testing::Test {
protected:
    // Must stay above clock: members are built in order, and clock is a reference taken from this
    // runtime's services.
    test::TestRuntime rt;
    platform::WallClock& clock = rt.engine().services().get<platform::WallClock>();

    RewardedShareTest() {
        // The clock stands still unless a test moves it.
        clock.followRunTime(nullptr);
        clock.set(kNow);
    }
    // Loads the scene afresh while prefs and clock keep their state, so a second call acts as a
    // later visit. One frame runs before the button is handed out. timToWait is in milliseconds:
    // 3600000 is the same hour that kHour holds in ticks.
    RewardedShare& open() {
        rt.loadScene(R"({"objects": [{"name": "Share", "components": [
            {"type": "RectTransform"}, {"type": "FillImage", "color": [0.2, 0.6, 0.3, 1]}, {"type": "UiButton"},
            {"type": "RewardedShare", "timToWait": 3600000, "rewardCash": 5000, "rewardTimer": "Share/Timer",
             "shareTex": "Share/Caption", "ShareImg": "Share"}],
            "children": [{"name": "Timer", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
                         {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]}]}]})");
        rt.frames(1);
        return rt.component<RewardedShare>("Share");
    }
    std::string timer() { return rt.component<platform::TextLabel>("Share/Timer").text; }
    bool pressable() { return rt.component<platform::UiButton>("Share").interactable; }
    float alpha() { return rt.component<platform::FillImage>("Share").color.a; }
    float captionAlpha() { return rt.component<platform::TextLabel>("Share/Caption").color.a; }
};

TEST_F(RewardedShareTest, ReadyWhenNothingOrNothingReadableIsStored) {
    // None of these is a plain 64-bit decimal. The empty entry writes nothing, so it has to come
    // first, while the prefs are still bare.
    for (const char* stored : {"", "12a", "-5", " 7", "99999999999999999999999", "+1"}) {
        SCOPED_TRACE(stored);
        if (*stored) rt.prefs().setString(state::kLastTimeOpen, stored);
        open();
        EXPECT_TRUE(pressable());
        EXPECT_EQ(timer(), "Get\tReward !");
        EXPECT_FLOAT_EQ(alpha(), 1);
    }
}

TEST_F(RewardedShareTest, APressWaitsAnHourCountingDown) {
    RewardedShare& share = open();
    share.ShareRewardClick();
    EXPECT_EQ(rt.prefs().getString(state::kLastTimeOpen), std::to_string(kNow));
    EXPECT_EQ(share.lastPress(), kNow);
    EXPECT_FALSE(pressable());
    EXPECT_FLOAT_EQ(alpha(), 0.3f);
    EXPECT_FLOAT_EQ(captionAlpha(), 0.3f);
    // 3599.98 s are left after this step, and the label drops the fraction: 59 minutes 59 seconds.
    clock.advance(0.02);
    rt.frames(1);
    EXPECT_EQ(timer(), "00 : 59 : 59");
    // Brings the time since the press to 3538.5 s, which leaves 61.5 s, shown as 1 minute 1
    // second.
    clock.advance(3600 - 0.02 - 61.5);
    rt.frames(1);
    EXPECT_EQ(timer(), "00 : 01 : 01");
    // The stored moment survives a new visit.
    clock.advance(61.5 + 0.001);
    open();
    EXPECT_TRUE(pressable());
    EXPECT_EQ(timer(), "Get\tReward !");
    EXPECT_FLOAT_EQ(alpha(), 1);
}

TEST_F(RewardedShareTest, APressPaysOnceAWaitAndSavesThePayWithItsMoment) {
    std::vector<nlohmann::json> writes;
    rt.engine().trace().setSink([&](const nlohmann::json& e) {
        if (e["event"] == "save" || e["event"] == "prefs") writes.push_back(e);
    });
    rt.prefs().setInt(state::kCash, 1000);
    RewardedShare& share = open();
    // Drops the write of the starting cash, so the list holds what the press alone writes.
    writes.clear();
    share.ShareRewardClick();
    EXPECT_EQ(rt.prefs().getInt(state::kCash), 6000);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0]["key"], "LastTimeOpen");
    EXPECT_EQ(writes[1]["key"], "cash");
    EXPECT_EQ(writes[2]["event"], "save");
    // Pressed again before the hour is out, by whatever way: nothing more.
    clock.advance(1800);
    // Calling the handler directly bypasses the unpressable button, so the handler itself has to
    // refuse while the wait runs.
    share.ShareRewardClick();
    EXPECT_EQ(rt.prefs().getInt(state::kCash), 6000);
    EXPECT_EQ(share.lastPress(), kNow);
    // In all 3600.001 s have passed, 1 ms over the hour, so the next press pays again: 6000 + 5000
    // = 11000.
    clock.advance(1800.001);
    rt.frames(1);
    share.ShareRewardClick();
    EXPECT_EQ(rt.prefs().getInt(state::kCash), 11000);
}

// The wait ends once more than timToWait has passed; at equality the label already reads zero but
// the button stays shut.
TEST_F(RewardedShareTest, ExactlyNothingLeftStillWaitsAndOneMillisecondMoreIsReady) {
    rt.prefs().setString(state::kLastTimeOpen, std::to_string(kNow - kHour));
    open();
    EXPECT_FALSE(pressable());
    EXPECT_FLOAT_EQ(alpha(), 0.3f);
    EXPECT_EQ(timer(), "00 : 00 : 00");
    clock.advance(0.001);
    rt.frames(1);
    EXPECT_EQ(timer(), "Get\tReward !");
    EXPECT_TRUE(pressable());
    EXPECT_FLOAT_EQ(alpha(), 1);
}

// The stored moment lies half an hour ahead. Elapsed time would be negative, which unsigned ticks
// cannot hold, and the button counts this as ready rather than waiting 90 minutes.
TEST_F(RewardedShareTest, AClockSetBackMakesTheRewardReady) {
    rt.prefs().setString(state::kLastTimeOpen, std::to_string(kNow + kHour / 2));
    open();
    EXPECT_TRUE(pressable());
    EXPECT_EQ(timer(), "Get\tReward !");
}

TEST_F(RewardedShareTest, LongWaitsShowMoreHourDigits) {
    rt.prefs().setString(state::kLastTimeOpen, std::to_string(kNow));
    open();
    auto& share = rt.component<RewardedShare>("Share");
    // 101 hours are 363,600,000 ms, which a float holds exactly, so with the clock still no second
    // is lost to rounding.
    share.timToWait = 101.0f * 3600 * 1000;
    rt.component<platform::UiButton>("Share").interactable = false;
    rt.frames(1);
    EXPECT_EQ(timer(), "101 : 00 : 00");
}

TEST(WallClock, SetAdvanceAndReadingTicks) {
    platform::GameClock run;
    platform::WallClock clock;
    clock.followRunTime(&run);
    clock.set(1000);
    run.advance(0.25);
    EXPECT_EQ(clock.now(), 1000 + 2'500'000u);
    clock.advance(-1);  // before year 1 stops at 0
    EXPECT_EQ(clock.now(), 0u);
    // Counts from the 0 where the clock stopped, not from a debt below it, so 2 s give the full
    // 20,000,000 ticks.
    clock.advance(2);
    EXPECT_EQ(clock.now(), 20'000'000u);
    EXPECT_EQ(platform::parseTicks("639159120000000000"), platform::WallClock::kFixedStart);
    // The largest 64-bit value is accepted; one more, in the list below, is refused instead of
    // wrapping to 0.
    EXPECT_EQ(platform::parseTicks("18446744073709551615"), UINT64_MAX);
    for (const char* bad : {"", "18446744073709551616", "1e5", "0x10", "-1", "1 "})
        EXPECT_FALSE(platform::parseTicks(bad)) << bad;
    // The machine's clock is somewhere after 2020 in any time zone.
    clock.useSystemClock();
    EXPECT_GT(clock.now(),
              platform::WallClock::kUnixEpochTicks + 1'577'836'800ull * platform::WallClock::kTicksPerSecond);
}

}  // namespace

namespace {

// The ready text holds a tab; on screen it is a gap between the words, not a "?".
TEST(RewardedShareLabel, ATabInALabelLaysOutAsASpace) {
    platform::FontAtlas fonts;
    std::string error;
    ASSERT_TRUE(fonts.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error))
        << error;
    platform::UiAtlas atlas;
    atlas.build(fonts, {});
    auto drawn = [&](const std::string& text) {
        test::TestRuntime rt;
        rt.loadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Label", "components": [{"type": "RectTransform", "size": [400, 60]},
                                             {"type": "TextLabel", "fontSize": 30}]}]}]})");
        rt.component<platform::TextLabel>("Canvas/Label").setText(text);
        rt.frames(1);
        platform::UiDrawList list;
        list.build(rt.engine(), atlas, fonts, nullptr);
        std::vector<float> xs;
        // The x positions tell both how many glyphs were drawn and how wide the gap between the
        // words came out.
        for (const auto& v : list.vertices()) xs.push_back(v.position.x);
        return xs;
    };
    const auto withTab = drawn(RewardedShare::kReadyText);
    // 3 + 6 + 1 glyphs at six vertices each make 60; a gap adds none, while a drawn question mark
    // would make it 66.
    EXPECT_EQ(withTab.size(), 10u * 6) << "G e t R e w a r d ! : ten glyphs, no question mark";
    EXPECT_EQ(withTab, drawn("Get Reward !"));
}

}  // namespace
