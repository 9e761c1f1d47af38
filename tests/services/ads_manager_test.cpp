// The ad layer over the local ad network: what the player is shown, what is asked of
// the network, and what is logged and paid.
#include "services/Ads_Manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_network.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::ads::AdNetwork;
using platform::ads::AdOverlay;
using platform::ads::ShowResult;
using platform::ads::VideoOutcome;

// One "log" trace event cut down to what the tests check. The defaulted equality lets a single
// line or a whole vector be compared at once.
struct LogLine {
    std::string level;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

// Shared fixture: runs the layer against the engine's own ad network with fixed load times, so a
// test knows at which moment a load has answered.
class AdsManagerTest : public ::testing::Test {
protected:
    // Declared before `rt` because members are destroyed in reverse order: the sink writes here
    // and may still be called while the runtime shuts down.
    std::vector<LogLine> logs;
    test::TestRuntime rt;
    // Initialised from `rt`, so it has to stay below it.
    AdNetwork& network = rt.engine().services().get<AdNetwork>();

    AdsManagerTest() {
        rt.engine().trace().setSink([this](const nlohmann::json& e) {
            if (e["event"] == "log") logs.push_back({e["level"], e["message"]});
        });
        // Loads answer in half a second, nobody closes or skips and the network caps no
        // interstitial unless a test does.
        auto& c = network.config();
        c.interstitialCaps = {};
        c.banner.loadSeconds = c.interstitial.loadSeconds = c.video.loadSeconds = 0.5;
        c.banner.fillRate = c.interstitial.fillRate = c.video.fillRate = 1.0;
        // Keeps a loaded banner hidden until ShowSmallBanner, so `bannerShown` tells whether the
        // layer asked for it.
        c.bannerShowsOnLoad = false;
        c.interstitialCloseAfterSeconds = -1;
        c.videoSupported = true;
        // A video stays up until the test ends it with finishVideo, skipVideo or failVideo.
        c.videoOutcome = VideoOutcome::Manual;
    }

    // Creates the layer without running a frame, which leaves a test room to change its fields or
    // call it before the first frame.
    Ads_Manager& make(const std::string& name = "Ads") {
        return rt.engine().createObject(name).addComponent<Ads_Manager>();
    }
    // The first frame, then enough time for every load to answer.
    Ads_Manager& started() {
        Ads_Manager& ads = make();
        rt.frames(1);
        // 0.6 seconds is just past the 0.5 second load time set in the constructor; a shorter wait
        // would leave the loads pending.
        rt.seconds(0.6);
        return ads;
    }
    // Matches level and full message exactly, so a changed prefix or a different severity counts
    // as not logged.
    bool logged(const std::string& level, const std::string& message) const {
        for (auto& l : logs)
            if (l == LogLine{level, message}) return true;
        return false;
    }
    AdOverlay::FullScreen fullScreen() const { return network.overlay().fullScreen; }
};

TEST_F(AdsManagerTest, ConstructorGivesTheConfiguredProductionIdentifiers) {
    const auto& ids = platform::ads::installedAdConfig();
    // Without this, an empty configuration would let the comparisons below pass on empty strings.
    ASSERT_FALSE(ids.appId.empty());
    Ads_Manager& ads = make();
    EXPECT_EQ(ads.appID, ids.appId);
    EXPECT_EQ(ads.bannerID, ids.bannerId);
    EXPECT_EQ(ads.interstitialID, ids.interstitialId);
    EXPECT_EQ(ads.videoAdID, ids.videoGameId);
    EXPECT_EQ(ads.bannerSmallPosition, platform::ads::AdPosition::Top);
}

TEST_F(AdsManagerTest, FirstFrameInitialisesBothSdksAndLoadsBannerAndInterstitial) {
    Ads_Manager& ads = make();
    // Creating the component must not start the SDKs; that waits for the first frame.
    EXPECT_FALSE(ads.isAdInitialized);
    rt.frames(1);
    EXPECT_TRUE(ads.isAdInitialized);
    EXPECT_EQ(network.appId(), ads.appID);
    EXPECT_EQ(network.videoGameId(), ads.videoAdID);
    EXPECT_FALSE(network.videoTestMode());
    // One frame is far shorter than the 0.5 second load, so the requests are out but unanswered.
    EXPECT_FALSE(ads.SmallBannerOnceLoaded);
    EXPECT_FALSE(ads.isInterstitialLoaded);
    rt.seconds(0.6);
    EXPECT_TRUE(ads.SmallBannerOnceLoaded);
    EXPECT_TRUE(ads.isInterstitialLoaded);
    EXPECT_TRUE(ads.isRewardedAvailable());
    ads.ShowSmallBanner();
    EXPECT_TRUE(network.overlay().bannerShown);
    EXPECT_EQ(network.overlay().bannerUnit, ads.bannerID);
    EXPECT_EQ(network.overlay().bannerPosition, platform::ads::AdPosition::Top);
    ads.HideSmallBanner();
    EXPECT_FALSE(network.overlay().bannerShown);
}

TEST_F(AdsManagerTest, TestModeSwapsOnlyTheBannerAndInterstitialUnits) {
    const auto& ids = platform::ads::installedAdConfig();
    Ads_Manager& ads = make();
    // Set before the first frame, since the units have been swapped by the time that frame ends.
    ads.enableTestMode = true;
    rt.frames(1);
    EXPECT_EQ(ads.bannerID, ids.testBannerId);
    EXPECT_EQ(ads.interstitialID, ids.testInterstitialId);
    EXPECT_EQ(ads.appID, ids.appId);
    EXPECT_EQ(ads.videoAdID, ids.videoGameId);
    // The video id stays the same in test mode; the network is told through a flag at
    // initialisation instead.
    EXPECT_TRUE(network.videoTestMode());
}

TEST_F(AdsManagerTest, InterstitialStillLoadingShowsNothingAndRequestsNothing) {
    Ads_Manager& ads = make();
    rt.frames(1);
    ads.ShowInterstitial();
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
    // The one interstitial comes from the first frame. The request neither makes a second one nor
    // reaches the network's show call, because the layer checks its own loaded state first.
    EXPECT_EQ(network.counters().interstitials, 1);
    EXPECT_EQ(network.counters().interstitialLoads, 1);
    EXPECT_EQ(network.counters().interstitialShowCalls, 0);
}

TEST_F(AdsManagerTest, ClosingAnInterstitialLoadsTheNextOne) {
    Ads_Manager& ads = started();
    ads.ShowInterstitial();
    ASSERT_EQ(fullScreen(), AdOverlay::FullScreen::Interstitial);
    EXPECT_TRUE(network.overlay().closeVisible);
    ASSERT_TRUE(network.closeInterstitial());
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
    // One load from start-up and one set off by the close.
    EXPECT_EQ(network.counters().interstitialLoads, 2);
    // The next one shows once it has loaded; until then the network is not asked.
    ads.ShowInterstitial();
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
    // Still the call from the first show: the layer turned the second request away itself.
    EXPECT_EQ(network.counters().interstitialShowCalls, 1);
    rt.seconds(0.6);
    ads.ShowInterstitial();
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::Interstitial);
    EXPECT_EQ(network.counters().interstitialShows, 2);
}

TEST_F(AdsManagerTest, ACappedMomentGetsNoAdAndTheNextMomentShowsTheHeldOne) {
    // Two minutes between shows and a drive between them, with no separate rule for a placement.
    network.config().interstitialCaps = {120, Ads_Manager::kDriveEvent, {}};
    std::vector<nlohmann::json> answers;
    // Replaces the fixture's sink, so `logs` stays empty from here on.
    rt.engine().trace().setSink([&](const nlohmann::json& e) {
        if (e["event"] == "ad" && e["kind"] == "interstitial" && (e["action"] == "show" || e["action"] == "capped"))
            answers.push_back(e);
    });
    Ads_Manager& ads = started();
    ads.ShowInterstitialAt(Ads_Manager::kLevelStartPlacement);
    // Closing starts the next load, and the 0.6 seconds after it let that ad arrive. The pause
    // then has an ad ready, so only a cap can keep it off the screen.
    network.closeInterstitial();
    rt.seconds(0.6);
    // Satisfies the rule for a drive between shows, which leaves the two minutes as the only
    // reason to refuse the pause.
    ads.DriveStarted();
    ads.ShowInterstitialAt(Ads_Manager::kPausePlacement);
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
    EXPECT_TRUE(ads.isInterstitialLoaded);
    // With the 0.6 seconds before it, this puts the level end about 120.6 seconds after the first
    // show, past the 120 second cap.
    rt.seconds(120);
    ads.ShowInterstitialAt(Ads_Manager::kLevelEndPlacement);
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::Interstitial);
    // Has to come before the ASSERT below, which returns from the test when it fails and would
    // leave the sink pointing at a dead vector.
    rt.engine().trace().setSink({});  // `answers` goes before the runtime does

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]["placement"], "levelStart");
    EXPECT_EQ(answers[1]["action"], "capped");
    EXPECT_EQ(answers[1]["placement"], "pause");
    EXPECT_EQ(answers[1]["cap"], "minSecondsBetweenShows");
    EXPECT_EQ(answers[1]["unit"], ads.interstitialID);
    EXPECT_EQ(answers[2]["action"], "show");
    EXPECT_EQ(answers[2]["placement"], "levelEnd");
    EXPECT_EQ(network.counters().interstitialsCapped, 1);
    // The held ad was not spent on the capped moment: no load between.
    EXPECT_EQ(network.counters().interstitialLoads, 2);
}

TEST_F(AdsManagerTest, InterstitialThePlayerLeftThroughAsksForNoNextOne) {
    Ads_Manager& ads = started();
    ads.ShowInterstitial();
    // Tapping the ad takes the player out of the game through it, which is what separates this
    // close from an ordinary one.
    ASSERT_TRUE(network.tapAd());
    network.closeInterstitial();
    // Twice the load time, so a next ad would have been requested and loaded by now if the close
    // had asked for one.
    rt.seconds(1);
    EXPECT_EQ(network.counters().interstitialLoads, 1);
    ads.ShowInterstitial();
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
}

TEST_F(AdsManagerTest, FailedInterstitialIsLoggedAndNoneIsShownForTheRestOfTheRun) {
    // A fill rate of 0 makes the load fail; it must be set before the first frame sends the
    // request.
    network.config().interstitial.fillRate = 0;
    network.config().interstitial.failureMessage = "Request Error: No ad to show.";
    Ads_Manager& ads = started();
    EXPECT_FALSE(ads.isInterstitialLoaded);
    EXPECT_TRUE(logged("info", "Failed TO Load : Request Error: No ad to show."));
    // The network could fill again from here, so the load count staying at 1 shows that the layer
    // does not retry, even over three requests.
    network.config().interstitial.fillRate = 1;
    for (int i = 0; i < 3; ++i) {
        ads.ShowInterstitial();
        rt.seconds(1);
    }
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
    EXPECT_EQ(network.counters().interstitialLoads, 1);
}

TEST_F(AdsManagerTest, FailedSmallBannerIsLoggedAndNeverShown) {
    network.config().banner.fillRate = 0;
    network.config().banner.failureMessage = "Network Error";
    Ads_Manager& ads = started();
    EXPECT_FALSE(ads.SmallBannerOnceLoaded);
    EXPECT_TRUE(logged("info", "Failed TO Load Small Banner : Network Error"));
    // The failed banner must not be shown on request either.
    ads.ShowSmallBanner();
    EXPECT_FALSE(network.overlay().bannerShown);
}

TEST_F(AdsManagerTest, RequestBeforeTheFirstFrameInitialisesEarlyAndLosesTheSmallBanner) {
    Ads_Manager& ads = make();
    ads.ShowInterstitial();  // a caller reaches the layer in the frame it was created
    EXPECT_TRUE(ads.isAdInitialized);
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
    // The early initialisation has already made its banner view; the count must still be 1 after
    // the first frame.
    EXPECT_EQ(network.counters().bannerViews, 1);
    rt.frames(1);
    // The first frame initialises again: the early banner goes, no new one comes, and
    // the interstitial is made anew.
    EXPECT_EQ(network.counters().bannerViews, 1);
    EXPECT_EQ(network.counters().interstitials, 2);
    rt.seconds(1);
    EXPECT_FALSE(ads.SmallBannerOnceLoaded);
    ads.ShowSmallBanner();
    EXPECT_FALSE(network.overlay().bannerShown);
    // The interstitial recovers where the banner does not, because the first frame made and loaded
    // a new one.
    ads.ShowInterstitial();
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::Interstitial);
}

TEST_F(AdsManagerTest, AdsLoadedBeforeTheFirstFrameAreForgottenByIt) {
    auto& c = network.config();
    // With the fixture's 0.5 seconds the answers would come after the first frame, and there would
    // be nothing loaded for it to forget.
    c.banner.loadSeconds = c.interstitial.loadSeconds = 0;
    Ads_Manager& ads = make();
    ads.ShowSmallBanner();
    // The loads answer as the next frame begins, just before the layer's first frame.
    rt.frames(1);
    EXPECT_FALSE(ads.SmallBannerOnceLoaded);
    EXPECT_FALSE(ads.isInterstitialLoaded);
    rt.frames(1);
    // The interstitial requested by the first frame answers one frame later. The banner is not
    // requested again, so its flag stays false.
    EXPECT_TRUE(ads.isInterstitialLoaded);
    EXPECT_FALSE(ads.SmallBannerOnceLoaded);
}

TEST_F(AdsManagerTest, EmptyVideoIdLogsAnErrorAndTheDisplayAdsStillStart) {
    Ads_Manager& ads = make();
    // The constructor has filled the id in, so it is cleared afterwards and before initialisation
    // reads it.
    ads.videoAdID = "";
    rt.frames(1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].level, "error");
    // isInitialized speaks for the video SDK and displayInitialized for banners and interstitials;
    // a failure of the first must not hold back the second.
    EXPECT_FALSE(network.isInitialized());
    EXPECT_TRUE(network.displayInitialized());
    EXPECT_EQ(network.counters().bannerLoads, 1);
    EXPECT_EQ(network.counters().interstitialLoads, 1);
}

TEST_F(AdsManagerTest, VideoSdkThatCannotStartSaysWhy) {
    network.config().videoSupported = false;
    Ads_Manager& ads = started();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].level, "warning");
    EXPECT_FALSE(network.isInitialized());
    EXPECT_FALSE(ads.isRewardedAvailable());
    // Once running, a second start only reports it.
    network.config().videoSupported = true;
    // The first call starts the SDK without logging; the second finds it running and adds the info
    // line, which makes two lines with the earlier warning.
    ads.InitVideoAds();
    ads.InitVideoAds();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].level, "info");
    // Three starts were tried, counting the first frame's, and one of them took effect.
    EXPECT_EQ(network.counters().videoInitializations, 1);
}

// One way a rewarded video can end: what is done to the network, the cash expected in the store
// and the log line expected, left empty when nothing should be logged.
struct RewardCase {
    const char* name;
    std::function<void(AdNetwork&)> player;
    int cash;
    LogLine log;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture to the parameter interface, so the cases run with the same network set-up as
// the plain tests.
class RewardedVideo : public AdsManagerTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedVideo, PaysOnlyWhenWatchedToTheEnd) {
    Ads_Manager& ads = started();
    ASSERT_TRUE(ads.isRewardedAvailable());
    ads.ShowRewardedVideoAd();
    ASSERT_EQ(fullScreen(), AdOverlay::FullScreen::Video);
    // The video on screen has used up the loaded one, and the next is not there yet.
    EXPECT_FALSE(ads.isRewardedAvailable());
    GetParam().player(network);
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
    // An unpaid ending must not write the key at all; reading with a default of 0 could not tell
    // that from a stored 0.
    EXPECT_EQ(rt.prefs().hasKey(state::kCash), GetParam().cash != 0);
    EXPECT_EQ(rt.prefs().getInt(state::kCash, 0), GetParam().cash);
    if (GetParam().log.level.empty())
        EXPECT_TRUE(logs.empty());
    else
        EXPECT_EQ(logs, std::vector<LogLine>{GetParam().log});
    // The placement fetches its next video.
    rt.seconds(0.6);
    EXPECT_TRUE(ads.isRewardedAvailable());
}

// Only the finished video pays. The skipped one logs a warning and the failed one an error, both
// with the balance untouched.
INSTANTIATE_TEST_SUITE_P(
    Results, RewardedVideo,
    ::testing::Values(RewardCase{"Finished", [](AdNetwork& n) { n.finishVideo(); }, 10000, {}},
                      RewardCase{"Skipped", [](AdNetwork& n) { n.skipVideo(); }, 0, {"warning", "Video was skipped."}},
                      RewardCase{"Failed", [](AdNetwork& n) { n.failVideo(); }, 0, {"error", "Video failed to show."}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(AdsManagerTest, RewardedVideoAddsToTheCashAlreadyStoredEachTime) {
    rt.prefs().setInt(state::kCash, 2500);
    network.config().videoOutcome = VideoOutcome::Finished;
    network.config().videoSeconds = 2;
    Ads_Manager& ads = started();
    for (int i = 0; i < 2; ++i) {
        ads.ShowRewardedVideoAd();
        // Three seconds cover the 2 second video and the 0.5 second load of the next, so the
        // second round finds one ready.
        rt.seconds(3);
    }
    // 2500 + 2 × 10000 = 22500: the reward is added to the balance, not written over it.
    EXPECT_EQ(rt.prefs().getInt(state::kCash), 22500);
}

TEST_F(AdsManagerTest, AFinishedRewardedVideoIsSavedRightAfterThePay) {
    std::vector<std::string> writes;
    // Installed before the layer starts, so a stray write or save during start-up would also show
    // up in the list.
    rt.engine().trace().setSink([&](const nlohmann::json& e) {
        if (e["event"] == "prefs") writes.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
        if (e["event"] == "save") writes.push_back("save");
    });
    Ads_Manager& ads = started();
    ads.ShowRewardedVideoAd();
    network.finishVideo();
    // The order matters: a save ahead of the write would not include the pay. The exact match also
    // rules out a second save.
    EXPECT_EQ(writes, (std::vector<std::string>{"cash=10000", "save"}));
    rt.engine().trace().setSink({});  // `writes` goes before the runtime does
}

TEST_F(AdsManagerTest, ARewardedVideoOnABalanceNearTheTopStopsThereInsteadOfWrapping) {
    // Only 647 below INT32_MAX (2147483647), so adding 10000 in 32 bits would overflow.
    rt.prefs().setInt(state::kCash, 2147483000);
    network.config().videoOutcome = VideoOutcome::Finished;
    network.config().videoSeconds = 2;
    Ads_Manager& ads = started();
    ads.ShowRewardedVideoAd();
    rt.seconds(3);
    EXPECT_EQ(rt.prefs().getInt(state::kCash), INT32_MAX);
}

TEST_F(AdsManagerTest, PlainVideoPaysNothingAndUnreadyVideosAreSkipped) {
    Ads_Manager& ads = make();
    rt.frames(1);
    ads.ShowVideoAd();
    ads.ShowRewardedVideoAd();
    // After one frame the videos are still loading, and both calls stop in the layer before
    // reaching the network.
    EXPECT_EQ(network.counters().videoShows, 0);
    rt.seconds(0.6);
    ads.Show_Video();
    ASSERT_EQ(fullScreen(), AdOverlay::FullScreen::Video);
    EXPECT_EQ(network.overlay().fullScreenUnit, "video");
    network.finishVideo();
    // Watched to the end and still no cash key: the reward belongs to the rewarded placement
    // alone.
    EXPECT_FALSE(rt.prefs().hasKey(state::kCash));
}

TEST_F(AdsManagerTest, ThrowingSdkCostsTheAdNotTheGame) {
    // The named network operations throw when called. The first hits start-up, the other two hit
    // the show calls.
    network.config().throwingOperations = {"display.initialize", "interstitial.show", "video.show"};
    Ads_Manager& ads = started();
    // The flag is set even though display initialisation threw, and no banner view was made.
    EXPECT_TRUE(ads.isAdInitialized);
    EXPECT_EQ(network.counters().bannerViews, 0);
    network.config().throwingOperations = {"interstitial.show", "video.show"};
    // Start-up is past, so the interstitial is requested directly. It has to load first, or
    // ShowInterstitial would return before reaching the throwing call.
    ads.RequestInterstitial();
    rt.seconds(0.6);
    EXPECT_NO_THROW(ads.ShowInterstitial());
    EXPECT_NO_THROW(ads.ShowRewardedVideoAd());
    EXPECT_NO_THROW(ads.ShowVideoAd());
    EXPECT_EQ(fullScreen(), AdOverlay::FullScreen::None);
}

TEST_F(AdsManagerTest, LargeBannerCallsChangeNothing) {
    Ads_Manager& ads = make();
    ads.ShowLargeBanner();
    ads.HideLargeBanner();
    ads.DestroyLargeBanner();
    // Unlike ShowInterstitial, these calls do not set off the early initialisation.
    EXPECT_FALSE(ads.isAdInitialized);
    EXPECT_EQ(network.counters().bannerViews, 0);
    EXPECT_TRUE(ads.IsInternetConnection());
}

TEST_F(AdsManagerTest, LaterCopyRemovesItselfAndTheFirstSurvivesSceneChanges) {
    rt.loadScene(R"({"objects": [{"name": "Ads", "components": [{"type": "Ads_Manager"}]}]})", "first");
    rt.frames(1);
    Ads_Manager* first = Ads_Manager::Instance;
    ASSERT_NE(first, nullptr);
    // The second copy differs from the first in its test mode, so a false flag below proves which
    // one survived.
    rt.loadScene(R"({"objects": [{"name": "Ads", "components": [{"type": "Ads_Manager", "enableTestMode": true}]}]})",
                 "second");
    rt.frames(2);
    EXPECT_EQ(Ads_Manager::Instance, first);
    EXPECT_EQ(rt.engine().findByName("Ads"), &first->object());
    EXPECT_FALSE(first->enableTestMode);
    // The copy must be gone before it initialises anything; a second start would raise this and
    // the banner count.
    EXPECT_EQ(network.counters().displayInitializations, 1);
    EXPECT_EQ(network.counters().bannerViews, 1);
}

TEST_F(AdsManagerTest, QuittingTakesTheBannerDown) {
    // Puts the banner up without a ShowSmallBanner call, so there is something for quitting to
    // take down.
    network.config().bannerShowsOnLoad = true;
    started();
    ASSERT_TRUE(network.overlay().bannerShown);
    rt.engine().quit();
    EXPECT_FALSE(network.overlay().bannerShown);
}

}  // namespace
