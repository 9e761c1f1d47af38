#pragma once
// The display-ad SDK as the game's ad layer sees it: banners and full-screen
// interstitials, loaded with an ad request and reporting back through events.
#include <memory>
#include <string>

#include "platform/ads/ad_event.h"

namespace platform::ads {

enum class AdSize { Banner, SmartBanner };
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

const char* adPositionName(AdPosition position);

// What a load asks the network for. The game only ever sends an empty one.
struct AdRequest {
    static AdRequest empty() { return {}; }
};

struct AdEventArgs {};
struct AdFailedToLoadEventArgs {
    std::string message;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;

    AdEvent<AdEventArgs> onAdLoaded;
    AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
    AdEvent<AdEventArgs> onAdLeavingApplication;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Shows the loaded ad for `placement`, the moment of the game that asks for it, so
    // the network's frequency setting can answer that moment with no ad; an empty name
    // is no placement of its own.
    virtual void show(const std::string& placement) = 0;
    void show() { show(std::string()); }
    virtual void destroy() = 0;

    AdEvent<AdEventArgs> onAdLoaded;
    AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
    AdEvent<AdEventArgs> onAdClosed;
    AdEvent<AdEventArgs> onAdLeavingApplication;
};

class DisplayAdSdk {
public:
    virtual ~DisplayAdSdk() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    // A moment of the player's session that the network's frequency setting may count
    // on, by a name the game and the setting share.
    virtual void reportSessionEvent(const std::string& name) = 0;
};

}  // namespace platform::ads
