/*
 * Runs the game's ads: a small banner, interstitials, and videos, of which the rewarded one pays
 * cash. One instance serves the whole run, and later copies remove themselves in onCreated.
 * onFirstFrame settles the ids and calls InitializeAds, which starts both SDKs and requests a
 * banner and an interstitial. The display SDK answers through events, and their handlers set the
 * loaded flags that the show methods read. ShowSmallBanner and ShowInterstitialAt, when called
 * before initialisation, only start it and show nothing.
 */
#include "services/Ads_Manager.h"

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_network.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "state/cash.h"
#include "state/keys.h"

using platform::ads::AdEventArgs;
using platform::ads::AdFailedToLoadEventArgs;

Ads_Manager* Ads_Manager::Instance = nullptr;

void Ads_Manager::describe(platform::ClassBuilder<Ads_Manager>& c) {
    // The strings are separate from the C++ names: renaming a method leaves its registered name as
    // it was.
    c.field("enableTestMode", &Ads_Manager::enableTestMode)
        .handler("ShowSmallBanner", &Ads_Manager::ShowSmallBanner)
        .handler("HideSmallBanner", &Ads_Manager::HideSmallBanner)
        .handler("DestroySmallBanner", &Ads_Manager::DestroySmallBanner)
        .handler("ShowLargeBanner", &Ads_Manager::ShowLargeBanner)
        .handler("HideLargeBanner", &Ads_Manager::HideLargeBanner)
        .handler("DestroyLargeBanner", &Ads_Manager::DestroyLargeBanner)
        .handler("ShowInterstitial", &Ads_Manager::ShowInterstitial)
        .handler("Show_Interstitial", &Ads_Manager::Show_Interstitial)
        .handler("ShowInterstitialAt", &Ads_Manager::ShowInterstitialAt)
        .handler("DriveStarted", &Ads_Manager::DriveStarted)
        .handler("ShowVideoAd", &Ads_Manager::ShowVideoAd)
        .handler("Show_Video", &Ads_Manager::Show_Video)
        .handler("ShowRewardedVideoAd", &Ads_Manager::ShowRewardedVideoAd)
        .handler("InitializeAds", &Ads_Manager::InitializeAds)
        .handler("RequestBanner", &Ads_Manager::RequestBanner)
        .handler("RequestInterstitial", &Ads_Manager::RequestInterstitial);
}

Ads_Manager::Ads_Manager() {
    // These are the live ids. In test mode onFirstFrame replaces the banner and interstitial ids,
    // while the app id and the video game id stay.
    const auto& ids = platform::ads::installedAdConfig();
    appID = ids.appId;
    bannerID = ids.bannerId;
    interstitialID = ids.interstitialId;
    videoAdID = ids.videoGameId;
}

Ads_Manager::~Ads_Manager() {
    // The comparison matters for a duplicate: its end must not clear the pointer to the first
    // instance.
    if (Instance == this) Instance = nullptr;
}

// The layer talks to the two SDKs only through their interfaces; the run's local
// network serves both.
platform::ads::DisplayAdSdk& Ads_Manager::display() { return engine().services().get<platform::ads::AdNetwork>(); }
platform::ads::VideoAdSdk& Ads_Manager::video() { return engine().services().get<platform::ads::AdNetwork>(); }

template <class Args>
typename platform::ads::AdEvent<Args>::Handler Ads_Manager::bind(void (Ads_Manager::*fn)(const void*, const Args&)) {
    // The handler keeps a handle instead of this, so an event that arrives after the component is
    // gone is dropped.
    return [self = handleAs<Ads_Manager>(), fn](const void* sender, const Args& args) {
        if (Ads_Manager* m = self.get()) (m->*fn)(sender, args);
    };
}

void Ads_Manager::onCreated() {
    // The first layer keeps its SDK state for the whole run; the copy in a later scene
    // goes away before it touches anything.
    if (Instance && Instance != this) {
        // onFirstFrame and onQuit return at once when this is set. Without it, a copy that still
        // got those calls would request ads of its own or act on the banner.
        duplicate_ = true;
        engine().destroy(object());
        return;
    }
    Instance = this;
    engine().keepAcrossScenes(object());
}

void Ads_Manager::onFirstFrame() {
    if (duplicate_) return;
    // Has to happen before InitializeAds, which passes these ids on with its requests. The video
    // SDK gets enableTestMode itself in place of another id.
    if (enableTestMode) {
        const auto& ids = platform::ads::installedAdConfig();
        bannerID = ids.testBannerId;
        interstitialID = ids.testInterstitialId;
    }
    // Lowered before the requests go out, so that a load event they bring is not overwritten.
    SmallBannerOnceLoaded = false;
    isInterstitialLoaded = false;
    InitializeAds();
}

void Ads_Manager::onQuit() {
    if (duplicate_) return;
    DestroySmallBanner();
}

void Ads_Manager::onDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void Ads_Manager::InitializeAds() {
    // An SDK that throws costs the game its ads, never the run.
    try {
        // Raised before the SDK calls, so it means that initialisation was tried, not that it
        // succeeded. After a throw the remaining steps are skipped, and the show methods do not
        // start it again.
        isAdInitialized = true;
        InitVideoAds();
        display().initialize(appID);
        RequestBanner();
        RequestInterstitial();
    } catch (...) {
    }
}

void Ads_Manager::InitVideoAds() {
    // An empty id returns and does not throw, so InitializeAds still goes on to the banner and the
    // interstitial.
    if (videoAdID.empty()) {
        engine().log().error("Video ads cannot be initialised: the game id is null or empty.");
        return;
    }
    if (!video().isSupported()) {
        engine().log().warn("Video ads cannot be initialised: this platform is not supported.");
    } else if (video().isInitialized()) {
        engine().log().info("Video ads are already initialised.");
    } else {
        video().initialize(videoAdID, enableTestMode);
    }
}

void Ads_Manager::RequestBanner() {
    // A second request, as the first frame's after an early one, only takes the banner
    // down: no new banner comes for the rest of the run.
    if (smallbannerView) {
        smallbannerView->destroy();
        return;
    }
    smallbannerView = display().createBannerView(bannerID, platform::ads::AdSize::SmartBanner, bannerSmallPosition);
    // The handlers are attached before loadAd, so no answer can come before someone listens. The
    // returned values are kept because unsubscribing needs them.
    bannerSubs_.loaded = smallbannerView->onAdLoaded.subscribe(bind(&Ads_Manager::HandleAdLoaded));
    bannerSubs_.failed = smallbannerView->onAdFailedToLoad.subscribe(bind(&Ads_Manager::HandleAdFailedToLoad));
    bannerSubs_.left = smallbannerView->onAdLeavingApplication.subscribe(bind(&Ads_Manager::HandleAdLeftApplication));
    smallbannerView->loadAd(platform::ads::AdRequest::empty());
}

void Ads_Manager::HandleAdLoaded(const void*, const AdEventArgs&) { SmallBannerOnceLoaded = true; }

void Ads_Manager::HandleAdFailedToLoad(const void*, const AdFailedToLoadEventArgs& args) {
    SmallBannerOnceLoaded = false;
    engine().log().info("Failed TO Load Small Banner : {}", args.message);
}

void Ads_Manager::HandleAdLeftApplication(const void*, const AdEventArgs&) {
    // After this no banner event reaches the flag, and SmallBannerOnceLoaded keeps its last value.
    if (!smallbannerView) return;
    smallbannerView->onAdLoaded.unsubscribe(bannerSubs_.loaded);
    smallbannerView->onAdFailedToLoad.unsubscribe(bannerSubs_.failed);
    smallbannerView->onAdLeavingApplication.unsubscribe(bannerSubs_.left);
}

void Ads_Manager::RequestInterstitial() {
    try {
        // The previous ad is destroyed before its pointer is replaced. interstitialSubs_ is
        // overwritten below and so belongs to the newest ad only.
        if (interstitial) interstitial->destroy();
        interstitial = display().createInterstitial(interstitialID);
        interstitialSubs_.loaded = interstitial->onAdLoaded.subscribe(bind(&Ads_Manager::HandleInterstitialLoaded));
        interstitialSubs_.failed =
            interstitial->onAdFailedToLoad.subscribe(bind(&Ads_Manager::HandleInterstitialFailedToLoad));
        interstitialSubs_.closed = interstitial->onAdClosed.subscribe(bind(&Ads_Manager::HandleInterstitialClosed));
        interstitialSubs_.left =
            interstitial->onAdLeavingApplication.subscribe(bind(&Ads_Manager::HandleInterstitialLeftApplication));
        interstitial->loadAd(platform::ads::AdRequest::empty());
    } catch (...) {
    }
}

// RequestInterstitial does not lower this flag, so after one successful load it stays true while
// the next ad is loading. The isLoaded() test in ShowInterstitialAt is what holds back an ad that
// is not there yet.
void Ads_Manager::HandleInterstitialLoaded(const void*, const AdEventArgs&) { isInterstitialLoaded = true; }

void Ads_Manager::HandleInterstitialFailedToLoad(const void*, const AdFailedToLoadEventArgs& args) {
    // Not retried: the run goes on without interstitials.
    isInterstitialLoaded = false;
    engine().log().info("Failed TO Load : {}", args.message);
}

// An interstitial serves for one showing, so closing it is the moment to load the next.
void Ads_Manager::HandleInterstitialClosed(const void*, const AdEventArgs&) { RequestInterstitial(); }

void Ads_Manager::HandleInterstitialLeftApplication(const void*, const AdEventArgs&) {
    if (!interstitial) return;
    interstitial->onAdLoaded.unsubscribe(interstitialSubs_.loaded);
    interstitial->onAdFailedToLoad.unsubscribe(interstitialSubs_.failed);
    interstitial->onAdClosed.unsubscribe(interstitialSubs_.closed);
    interstitial->onAdLeavingApplication.unsubscribe(interstitialSubs_.left);
}

void Ads_Manager::ShowSmallBanner() {
    // The call that starts initialisation shows no banner, even once it has loaded; the caller has
    // to ask again.
    if (!isAdInitialized) {
        InitializeAds();
        return;
    }
    if (SmallBannerOnceLoaded && smallbannerView) smallbannerView->show();
}

void Ads_Manager::HideSmallBanner() {
    // Does nothing before the first load event, and nothing after a failed load.
    if (!SmallBannerOnceLoaded) return;
    if (!isAdInitialized)
        InitializeAds();
    else if (smallbannerView)
        smallbannerView->hide();
}

// smallbannerView stays set after the destroy, so a later RequestBanner finds it and creates no
// new banner.
void Ads_Manager::DestroySmallBanner() {
    if (!isAdInitialized)
        InitializeAds();
    else if (smallbannerView)
        smallbannerView->destroy();
}

void Ads_Manager::ShowInterstitialAt(std::string placement) {
    try {
        // As with the banner, the first call only starts the ads and its placement is not
        // remembered.
        if (!isAdInitialized) {
            InitializeAds();
            return;
        }
        // A still-loading or failed interstitial is skipped; no new load is asked for.
        if (interstitial && interstitial->isLoaded() && isInterstitialLoaded) interstitial->show(placement);
    } catch (...) {
    }
}

void Ads_Manager::DriveStarted() {
    // A throw while reporting is dropped, so it cannot interrupt the start of a drive.
    try {
        display().reportSessionEvent(kDriveEvent);
    } catch (...) {
    }
}

// Lets a caller ask before offering the reward. Readiness may change in between, so
// ShowRewardedVideoAd asks again.
bool Ads_Manager::isRewardedAvailable() { return video().isReady(kRewardedPlacement); }

void Ads_Manager::ShowVideoAd() {
    try {
        if (!video().isReady(kVideoPlacement)) return;
        // A ready placement may still hand back no content, or content that is not ready, so both
        // are tested. No result is asked for here, as this video pays nothing.
        auto content = video().placementContent(kVideoPlacement);
        if (content && content->isReady()) content->show();
    } catch (...) {
    }
}

void Ads_Manager::ShowRewardedVideoAd() {
    try {
        if (!video().isReady(kRewardedPlacement)) return;
        auto content = video().placementContent(kRewardedPlacement);
        if (!content || !content->isReady()) return;
        // The result comes through a callback, possibly after this component is gone, hence the
        // handle. The cash is paid there and not here.
        content->show([self = handleAs<Ads_Manager>()](platform::ads::ShowResult result) {
            if (Ads_Manager* m = self.get()) m->HandleShowResult(result);
        });
    } catch (...) {
    }
}

void Ads_Manager::HandleShowResult(platform::ads::ShowResult result) {
    switch (result) {
        case platform::ads::ShowResult::Finished: {
            // A balance that was never stored counts as 0. Only Finished reaches this: a skipped
            // or failed video is logged and leaves the cash as it was.
            auto& prefs = engine().services().get<platform::PrefsStore>();
            prefs.setInt(state::kCash, state::cashAfter(prefs.getInt(state::kCash, 0), kRewardedVideoCash));
            // The player watched a whole video for it: a crash must not take it back.
            prefs.save();
            break;
        }
        case platform::ads::ShowResult::Skipped:
            engine().log().warn("Video was skipped.");
            break;
        case platform::ads::ShowResult::Failed:
            engine().log().error("Video failed to show.");
            break;
    }
}
