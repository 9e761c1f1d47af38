// The ad network's overlay on screen: the banner strip, the interstitial with its close
// button, the video with its countdown and a skip button once skippable; their taps
// reach the network's controls through the ordinary UI.
#include "platform/ads/ad_overlay_view.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/runtime.h"
#include "platform/ads/ad_network.h"
#include "platform/input/input_model.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"

using namespace platform;
using namespace platform::ads;

namespace {

// Drives the ad overlay through a whole runtime: an ad is loaded and shown on the network, frames
// are ticked so that the view follows, and taps go in as touches. The fixture sets the screen size
// and short load times before adding the view to the engine. Time passes only through the ticks of
// 1/60 s, so each wait is a count of frames: 12 frames are 0.2 s, enough for a load of 0.1 s. The
// checks then read both sides, the objects on screen and the network's own state or callbacks.
class AdOverlayViewTest : public ::testing::Test {
protected:
    app::Runtime runtime{app::RuntimeOptions{}};
    Engine& engine = runtime.engine();
    AdNetwork& network = engine.services().get<AdNetwork>();

    void SetUp() override {
        engine.app().setScreenSize(1280, 720);
        network.config().banner.loadSeconds = 0.1;
        network.config().interstitial.loadSeconds = 0.1;
        network.config().video.loadSeconds = 0.1;
        network.config().interstitialCloseAfterSeconds = -1;
        network.config().videoOutcome = VideoOutcome::Manual;
        network.config().videoSeconds = 10;
        network.config().videoSkippableAfterSeconds = 3;
        engine.addSystem(std::make_unique<AdOverlayView>(engine));
    }
    void frames(int n) {
        // The step is fixed, so waits do not depend on how fast the machine is: 60 frames are one
        // second.
        for (int i = 0; i < n; ++i) engine.tick(1.0 / 60);
    }
    bool shown(const char* path) {
        SceneObject* o = engine.findPath(path);
        // An object that does not exist counts as not shown, so a false answer does not tell a
        // missing object from a hidden one.
        return o && o->activeInHierarchy();
    }
    void tap(const char* path) {
        SceneObject* o = engine.findPath(path);
        // A failed assertion leaves this method only; the calling test goes on.
        ASSERT_NE(o, nullptr) << path;
        const Vec2 at = o->getComponent<RectTransform>()->screenCenter();
        // Both touches need the same finger number to make one tap. They are queued together, and
        // the frames afterwards let the input and the view react before the caller checks.
        engine.services().get<platform::InputModel>().queueTouch(5, TouchPhase::Began, at);
        engine.services().get<platform::InputModel>().queueTouch(5, TouchPhase::Ended, at);
        frames(3);
    }
};

}  // namespace

TEST_F(AdOverlayViewTest, TheInterstitialCoversTheScreenUntilItsCloseButtonIsTapped) {
    auto ad = network.createInterstitial("unit");
    ad->loadAd(AdRequest::empty());
    frames(12);
    ASSERT_TRUE(ad->isLoaded());
    // Loading alone puts nothing on screen; that waits for show().
    EXPECT_FALSE(shown("AdLayer/Interstitial"));
    ad->show();
    frames(2);
    ASSERT_TRUE(shown("AdLayer/Interstitial"));
    EXPECT_TRUE(shown("AdLayer/Interstitial/Close"));
    // It stays until the player closes it.
    frames(600);
    // The 600 frames are ten seconds, long enough to show that a closing time of -1 leaves the ad
    // open.
    EXPECT_EQ(network.overlay().fullScreen, AdOverlay::FullScreen::Interstitial);
    tap("AdLayer/Interstitial/Close");
    EXPECT_EQ(network.overlay().fullScreen, AdOverlay::FullScreen::None);
    EXPECT_FALSE(shown("AdLayer/Interstitial"));
}

TEST_F(AdOverlayViewTest, ABannerShowsAlongTheTopAndATapOnItIsATapOnTheAd) {
    bool left = false;
    auto banner = network.createBannerView("unit", AdSize::SmartBanner, AdPosition::Top);
    banner->onAdLeavingApplication.subscribe([&](const void*, const AdEventArgs&) { left = true; });
    banner->loadAd(AdRequest::empty());
    frames(12);
    ASSERT_TRUE(shown("AdLayer/Banner"));
    // Corner 1 is the top left and corner 2 the top right. Heights count up from the bottom, so
    // the top edge of this screen is at 720.
    const auto corners = engine.findPath("AdLayer/Banner")->getComponent<RectTransform>()->screenCorners();
    EXPECT_NEAR(corners[1].y, 720, 0.5) << "along the top edge";
    EXPECT_NEAR(corners[2].x - corners[1].x, 1280, 0.5) << "the full width";
    auto* tag = engine.findPath("AdLayer/Banner/Tag")->getComponent<TextLabel>();
    EXPECT_NE(tag->text.find("PLACEHOLDER"), std::string::npos) << "says it is the game's own stand-in";
    tap("AdLayer/Banner");
    EXPECT_TRUE(left);
}

TEST_F(AdOverlayViewTest, TheVideoCountsDownAndOffersSkipOnlyOnceItCanBeSkipped) {
    network.initialize("game", false);
    frames(12);
    ASSERT_TRUE(network.isReady("rewardedVideo"));
    // Stays empty until the callback runs, which lets the test tell no answer yet from any
    // particular result.
    std::optional<ShowResult> result;
    network.show("rewardedVideo", [&](ShowResult r) { result = r; });
    frames(60);
    ASSERT_TRUE(shown("AdLayer/Video"));
    EXPECT_FALSE(shown("AdLayer/Video/Skip"));
    // One of the ten seconds has passed, so nine are left.
    EXPECT_EQ(engine.findPath("AdLayer/Video/Countdown")->getComponent<TextLabel>()->text, "Ends in 9 s");
    EXPECT_NE(engine.findPath("AdLayer/Video/Reward")->getComponent<TextLabel>()->text.find("$10,000"),
              std::string::npos);
    tap("AdLayer/Video/Skip");  // not there yet: the tap lands on the video
    EXPECT_FALSE(result);
    // With the first 60 frames and the 3 of the tap this makes 213, about 3.55 s: past the 3 s
    // after which skipping is allowed, and well before the end at 10 s.
    frames(150);
    ASSERT_TRUE(shown("AdLayer/Video/Skip"));
    tap("AdLayer/Video/Skip");
    // Must stop the test when no result came, since the next line reads the value.
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, ShowResult::Skipped);
    EXPECT_FALSE(shown("AdLayer/Video"));
}
