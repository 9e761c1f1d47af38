#pragma once
// The local ad network that stands in for both ad SDKs: loads answer after the
// configured time on the unscaled clock (the game is frozen while an ad shows), fill
// and failures follow the configuration, and whatever is on screen is kept as data
// (`overlay()`) so a renderer can draw it and a script or a test can press its controls.
// One per run: engine.services().get<AdNetwork>(); AdNetworkSystem moves it on each frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_config.h"
#include "platform/ads/display_ad_sdk.h"
#include "platform/ads/video_ad_sdk.h"

namespace platform {
class GameClock;
class Trace;
}  // namespace platform

namespace platform::ads {

// What the ad network puts over the game.
struct AdOverlay {
    enum class FullScreen { None, Interstitial, Video };

    bool bannerShown = false;
    std::string bannerUnit;
    AdPosition bannerPosition = AdPosition::Top;

    FullScreen fullScreen = FullScreen::None;
    std::string fullScreenUnit;   // the interstitial's unit or the video's placement
    bool closeVisible = false;    // the interstitial's close button, the video's skip control
    double videoSecondsLeft = 0;  // the video's countdown
};

// How often the game asked the network for something, for tests and the trace.
struct AdCounters {
    int displayInitializations = 0;
    int bannerViews = 0;
    int bannerLoads = 0;
    int interstitials = 0;
    int interstitialLoads = 0;
    int interstitialShowCalls = 0;  // every show call, shown or not
    int interstitialShows = 0;
    int interstitialsCapped = 0;  // show calls the frequency setting answered with no ad
    int videoInitializations = 0;
    int videoShows = 0;
};

class AdNetwork : public DisplayAdSdk, public VideoAdSdk {
public:
    AdNetwork();
    ~AdNetwork() override;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // The clock whose unscaled time paces loads and showings, and the run's trace.
    void attach(const GameClock* clock, const Trace* trace);
    // Settings for every later request; tests change them mid-run.
    AdConfig& config() { return config_; }
    void configure(AdConfig config) { config_ = std::move(config); }

    // Answers the loads that are due and moves showings on. Once per frame.
    void update();

    // --- display-ad SDK ---
    void initialize(const std::string& appId) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
    void reportSessionEvent(const std::string& name) override;
    bool displayInitialized() const { return displayInitialized_; }
    const std::string& appId() const { return appId_; }

    // --- video-ad SDK ---
    bool isSupported() const override { return config_.videoSupported; }
    bool isInitialized() const override { return videoInitialized_; }
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::string& placement) const override;
    std::shared_ptr<VideoContent> placementContent(const std::string& placement) override;
    const std::string& videoGameId() const { return videoGameId_; }
    bool videoTestMode() const { return videoTestMode_; }

    // --- what the player sees and presses ---
    const AdOverlay& overlay() const { return overlay_; }
    // The close button of a showing interstitial; false when none shows.
    bool closeInterstitial();
    // The player taps the showing interstitial, or else the shown banner, and leaves
    // the game for the advertiser's page; false when nothing can be tapped.
    bool tapAd();
    // End the showing video: watched to the end, skipped, or broken off by an error.
    bool finishVideo();
    bool skipVideo();
    bool failVideo();
    // The same controls by name, for scenario scripts: "close", "tap", "finish",
    // "skip", "fail". False when the name is unknown or nothing can be pressed.
    bool press(std::string_view control);
    static bool isControl(std::string_view control);

    const AdCounters& counters() const { return counters_; }

    // Used by the network's own ads.
    struct Impl;

private:
    void throwIfConfigured(const char* operation) const;

    AdConfig config_;
    const GameClock* clock_ = nullptr;
    const Trace* trace_ = nullptr;
    std::unique_ptr<Impl> impl_;
    AdOverlay overlay_;
    AdCounters counters_;
    bool displayInitialized_ = false;
    std::string appId_;
    bool videoInitialized_ = false;
    std::string videoGameId_;
    bool videoTestMode_ = false;
};

}  // namespace platform::ads
