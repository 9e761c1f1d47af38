#pragma once
// The game's one way to the ad networks: a small banner at the top, an interstitial
// between screens, and the plain and rewarded videos. One instance lives for the whole
// run (`Instance`); callers skip their call when there is none. A rewarded video
// watched to the end pays 10000 cash. Each moment that asks for an interstitial names
// its placement, and the start of every drive is reported, so the network's frequency
// setting can turn a moment down.
#include <memory>
#include <string>

#include "platform/ads/ad_event.h"
#include "platform/ads/display_ad_sdk.h"
#include "platform/ads/video_ad_sdk.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class Ads_Manager : public platform::Component {
    STUNT_COMPONENT(Ads_Manager)
public:
    static void describe(platform::ClassBuilder<Ads_Manager>& c);

    static constexpr int kRewardedVideoCash = 10000;
    static constexpr const char* kVideoPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";
    // The moments that ask for an interstitial: the level ring's PLAY, the pause, the
    // end of a mission (finished or failed).
    static constexpr const char* kLevelStartPlacement = "levelStart";
    static constexpr const char* kPausePlacement = "pause";
    static constexpr const char* kLevelEndPlacement = "levelEnd";
    // The session event of a drive's start, which the network can require between two
    // interstitials.
    static constexpr const char* kDriveEvent = "drive";

    static Ads_Manager* Instance;

    // The production identifiers, from the shipped ad configuration.
    Ads_Manager();
    ~Ads_Manager() override;

    std::string appID;
    std::string bannerID;
    platform::ads::AdPosition bannerSmallPosition = platform::ads::AdPosition::Top;
    std::string interstitialID;
    std::string videoAdID;
    bool enableTestMode = false;
    std::shared_ptr<platform::ads::BannerView> smallbannerView;
    std::shared_ptr<platform::ads::InterstitialAd> interstitial;
    bool SmallBannerOnceLoaded = false;
    bool isInterstitialLoaded = false;
    bool isAdInitialized = false;

    void onCreated() override;
    void onFirstFrame() override;
    void onQuit() override;
    void onDestroyed() override;

    void InitializeAds();
    void InitVideoAds();
    void RequestBanner();
    void RequestInterstitial();

    void ShowSmallBanner();
    void HideSmallBanner();
    void DestroySmallBanner();
    // The large banner is not part of this game; these exist for scene buttons.
    void ShowLargeBanner() {}
    void HideLargeBanner() {}
    void DestroyLargeBanner() {}
    void ShowInterstitial() { ShowInterstitialAt(std::string()); }
    void Show_Interstitial() { ShowInterstitial(); }
    void ShowInterstitialAt(std::string placement);
    void DriveStarted();

    bool isRewardedAvailable();
    void ShowVideoAd();
    void Show_Video() { ShowVideoAd(); }
    void ShowRewardedVideoAd();
    bool IsInternetConnection() { return true; }

    // Display-ad SDK events.
    void HandleAdLoaded(const void* sender, const platform::ads::AdEventArgs& args);
    void HandleAdFailedToLoad(const void* sender, const platform::ads::AdFailedToLoadEventArgs& args);
    void HandleAdLeftApplication(const void* sender, const platform::ads::AdEventArgs& args);
    void HandleInterstitialLoaded(const void* sender, const platform::ads::AdEventArgs& args);
    void HandleInterstitialFailedToLoad(const void* sender, const platform::ads::AdFailedToLoadEventArgs& args);
    void HandleInterstitialClosed(const void* sender, const platform::ads::AdEventArgs& args);
    void HandleInterstitialLeftApplication(const void* sender, const platform::ads::AdEventArgs& args);
    // Video-ad SDK event.
    void HandleShowResult(platform::ads::ShowResult result);

private:
    platform::ads::DisplayAdSdk& display();
    platform::ads::VideoAdSdk& video();
    // Wraps a handler so that an SDK event arriving after this component is gone does
    // nothing.
    template <class Args>
    typename platform::ads::AdEvent<Args>::Handler bind(void (Ads_Manager::*fn)(const void*, const Args&));

    struct BannerSubscriptions {
        platform::ads::AdEvent<platform::ads::AdEventArgs>::Id loaded = 0, left = 0;
        platform::ads::AdEvent<platform::ads::AdFailedToLoadEventArgs>::Id failed = 0;
    } bannerSubs_;
    struct InterstitialSubscriptions {
        platform::ads::AdEvent<platform::ads::AdEventArgs>::Id loaded = 0, closed = 0, left = 0;
        platform::ads::AdEvent<platform::ads::AdFailedToLoadEventArgs>::Id failed = 0;
    } interstitialSubs_;
    bool duplicate_ = false;
};
