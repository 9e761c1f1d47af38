/*
 * Steps simulated banners, interstitials and videos from AdNetwork::update(). A load request only
 * fixes its answer and a due time; a later update() delivers it, changes the state and calls the
 * game's handlers. The Sim classes and AdNetwork share one Impl, which holds the live ads, the
 * video placements and the showing ad, and writes what is on screen into the overlay. Both
 * full-screen kinds refuse to show while the overlay's fullScreen is taken. Handlers run inside
 * these calls, so state is settled before one is called. The ads hold plain references to Impl and
 * must not be called once the network is gone.
 */
#include "platform/ads/ad_network.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "platform/ads/frequency_cap.h"
#include "platform/core/game_clock.h"
#include "platform/core/trace.h"

namespace platform::ads {

// The names go into the trace. With no default in the switch, a compiler can warn about a new
// position without a name; "?" is left for a value outside the enum.
const char* adPositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    return "?";
}

// endVideo uses the name as the trace action, so "failed" marks a broken showing as well as a load
// with no fill; only the load's entry carries a message.
const char* showResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "failed";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Finished:
            return "finished";
    }
    return "?";
}

namespace {

// Showing and Closed are reached by interstitials alone. Destroyed is final: no call leads out of
// it. Video placements use the flags in Placement instead.
enum class LoadState { Idle, Loading, Loaded, Failed, Showing, Closed, Destroyed };

// Spreads `rate` evenly over the requests, starting with a fill: at 0.5 every other
// request fills. Counted rather than random, so a run replays the same way.
bool nextFills(int& served, double rate) {
    // Keeps a product that rounding left a hair above a whole number from being rounded up to the
    // next one.
    const double eps = 1e-9;
    int n = served++;
    // A request fills when it raises the rounded-up total of fills due. At 0.25, request 0 raises
    // it from 0 to 1 and fills, requests 1 to 3 leave it at 1, and request 4 raises it to
    // ceil(1.25) = 2. A rate of 0 never fills, a rate of 1 always does.
    return std::ceil((n + 1) * rate - eps) > std::ceil(n * rate - eps);
}

}  // namespace

class SimBanner;
class SimInterstitial;

// The accessors forward to AdNetwork's private members, which a nested type may reach and the Sim
// classes may not.
struct AdNetwork::Impl {
    // Runs inside AdNetwork's constructor, before overlay_ and counters_ are built, so it may keep
    // the reference but not use those members.
    explicit Impl(AdNetwork& n) : net(n) {}

    // loading and ready are never true together. fills is the answer fixed at request time and
    // held back until readyAt. After a load without a fill both flags are false, and they stay so
    // until the video initialize() requests the placement again.
    struct Placement {
        bool loading = false;
        bool ready = false;
        bool fills = false;
        double readyAt = 0;
    };
    struct ShowingVideo {
        std::string placement;
        double startedAt = 0;
        ShowFinished finished;
    };

    AdNetwork& net;
    std::vector<std::shared_ptr<SimBanner>> banners;
    std::vector<std::shared_ptr<SimInterstitial>> interstitials;
    // Set only while an interstitial shows; interstitialShownAt has a meaning only then.
    std::shared_ptr<SimInterstitial> showingInterstitial;
    double interstitialShownAt = 0;
    std::map<std::string, Placement, std::less<>> placements;
    std::optional<ShowingVideo> video;
    // One running count per kind for nextFills, so a banner request does not shift which
    // interstitial fills. All video placements share one count.
    int bannerServed = 0, interstitialServed = 0, videoServed = 0;
    FrequencyCap interstitialCap;

    AdCounters& counters() { return net.counters_; }
    AdOverlay& overlayState() { return net.overlay_; }
    // Without a clock the time stands at 0, so a load with a positive delay is never answered.
    double now() const { return net.clock_ ? net.clock_->unscaledTime() : 0.0; }
    const AdConfig& config() const { return net.config_; }
    void emit(const char* kind, const char* action, nlohmann::json fields = nlohmann::json::object()) const {
        if (!net.trace_) return;
        // "kind" and "action" are reserved: a caller's field of either name is overwritten.
        fields["kind"] = kind;
        fields["action"] = action;
        net.trace_->emit("ad", std::move(fields));
    }
    void throwIf(const char* operation) const { net.throwIfConfigured(operation); }

    void refreshBanner();
    void endVideo(ShowResult result);
    void loadPlacement(Placement& p) {
        p.ready = false;
        p.loading = true;
        p.fills = nextFills(videoServed, config().video.fillRate);
        p.readyAt = now() + config().video.loadSeconds;
    }
};

class SimBanner : public BannerView {
public:
    SimBanner(AdNetwork::Impl& net, std::string unit, AdPosition position)
        : net_(net), unit_(std::move(unit)), position_(position) {}

    void loadAd(const AdRequest&) override {
        if (state_ == LoadState::Destroyed) return;
        // Comes before any change, so a configured throw leaves the count, the state and an
        // earlier load as they were.
        net_.throwIf("banner.load");
        ++net_.counters().bannerLoads;
        state_ = LoadState::Loading;
        fills_ = nextFills(net_.bannerServed, net_.config().banner.fillRate);
        readyAt_ = net_.now() + net_.config().banner.loadSeconds;
        net_.emit("banner", "load", {{"unit", unit_}});
    }
    void show() override {
        if (state_ == LoadState::Destroyed) return;
        // Remembered even with nothing loaded; the banner then appears when a load fills.
        wantsVisible_ = true;
        net_.refreshBanner();
    }
    void hide() override {
        if (state_ == LoadState::Destroyed) return;
        wantsVisible_ = false;
        net_.refreshBanner();
        net_.emit("banner", "hide", {{"unit", unit_}});
    }
    void destroy() override {
        if (state_ == LoadState::Destroyed) return;
        state_ = LoadState::Destroyed;
        wantsVisible_ = false;
        net_.emit("banner", "destroy", {{"unit", unit_}});
        // The network's list may hold the last owner. This copy keeps the object alive, so net_
        // can still be read after the erase.
        auto keep = shared_from_list();
        std::erase(net_.banners, keep);
        net_.refreshBanner();
    }

    // Answers the load once it is due.
    void update() {
        // The tolerance absorbs rounding: a load asked for at 0.1 with a delay of 0.2 is due at
        // 0.30000000000000004, and a clock reading 0.3 still answers it.
        if (state_ != LoadState::Loading || net_.now() + 1e-9 < readyAt_) return;
        if (fills_) {
            state_ = LoadState::Loaded;
            if (net_.config().bannerShowsOnLoad) wantsVisible_ = true;
            net_.emit("banner", "loaded", {{"unit", unit_}});
            net_.refreshBanner();
            // Raised last, so the handler finds the overlay up to date and may destroy this
            // banner; the list copy in AdNetwork::update() keeps the object alive until this
            // returns.
            onAdLoaded.raise(this, {});
        } else {
            state_ = LoadState::Failed;
            std::string message = net_.config().banner.failureMessage;
            net_.emit("banner", "failed", {{"unit", unit_}, {"message", message}});
            onAdFailedToLoad.raise(this, {message});
        }
    }
    bool visible() const { return wantsVisible_ && state_ == LoadState::Loaded; }
    const std::string& unit() const { return unit_; }
    AdPosition position() const { return position_; }

private:
    std::shared_ptr<SimBanner> shared_from_list() {
        for (auto& b : net_.banners)
            if (b.get() == this) return b;
        return nullptr;
    }

    AdNetwork::Impl& net_;
    std::string unit_;
    AdPosition position_;
    LoadState state_ = LoadState::Idle;
    bool fills_ = false;
    bool wantsVisible_ = false;
    double readyAt_ = 0;
};

class SimInterstitial : public InterstitialAd {
public:
    SimInterstitial(AdNetwork::Impl& net, std::string unit) : net_(net), unit_(std::move(unit)) {}

    void loadAd(const AdRequest&) override {
        // A showing ad ignores a new load: leaving Showing here would turn close() into a no-op
        // and keep the overlay up.
        if (state_ == LoadState::Destroyed || state_ == LoadState::Showing) return;
        net_.throwIf("interstitial.load");
        ++net_.counters().interstitialLoads;
        state_ = LoadState::Loading;
        fills_ = nextFills(net_.interstitialServed, net_.config().interstitial.fillRate);
        readyAt_ = net_.now() + net_.config().interstitial.loadSeconds;
        net_.emit("interstitial", "load", {{"unit", unit_}});
    }
    bool isLoaded() const override { return state_ == LoadState::Loaded; }
    void show(const std::string& placement) override {
        // Counted before the configured throw, so a call that throws still counts.
        ++net_.counters().interstitialShowCalls;
        net_.throwIf("interstitial.show");
        if (state_ != LoadState::Loaded || net_.overlayState().fullScreen != AdOverlay::FullScreen::None) {
            net_.emit("interstitial", "show-ignored", {{"unit", unit_}, {"placement", placement}});
            return;
        }
        // A capped moment gets no ad, as a real network answers a capped request; the
        // ad the game holds stays loaded for a later moment.
        if (const char* cap = net_.interstitialCap.request(net_.config().interstitialCaps, placement, net_.now())) {
            ++net_.counters().interstitialsCapped;
            net_.emit("interstitial", "capped", {{"unit", unit_}, {"placement", placement}, {"cap", cap}});
            return;
        }
        net_.interstitialCap.shown(net_.now());
        ++net_.counters().interstitialShows;
        state_ = LoadState::Showing;
        // The list supplies the owning pointer that matches this raw one.
        for (auto& i : net_.interstitials)
            if (i.get() == this) net_.showingInterstitial = i;
        net_.interstitialShownAt = net_.now();
        auto& o = net_.overlayState();
        o.fullScreen = AdOverlay::FullScreen::Interstitial;
        o.fullScreenUnit = unit_;
        o.closeVisible = true;
        net_.emit("interstitial", "show", {{"unit", unit_}, {"placement", placement}});
    }
    void destroy() override {
        if (state_ == LoadState::Destroyed) return;
        // Takes the ad off the screen without raising onAdClosed; only close() raises it.
        if (state_ == LoadState::Showing) clearOverlay();
        state_ = LoadState::Destroyed;
        net_.emit("interstitial", "destroy", {{"unit", unit_}});
        // Comes last because it may release the final owner; no member may be touched after it.
        std::erase_if(net_.interstitials, [this](const auto& i) { return i.get() == this; });
    }

    void update() {
        if (state_ != LoadState::Loading || net_.now() + 1e-9 < readyAt_) return;
        if (fills_) {
            state_ = LoadState::Loaded;
            net_.emit("interstitial", "loaded", {{"unit", unit_}});
            onAdLoaded.raise(this, {});
        } else {
            state_ = LoadState::Failed;
            std::string message = net_.config().interstitial.failureMessage;
            net_.emit("interstitial", "failed", {{"unit", unit_}, {"message", message}});
            onAdFailedToLoad.raise(this, {message});
        }
    }
    void close() {
        if (state_ != LoadState::Showing) return;
        // State and overlay are cleared before onAdClosed, so its handler can show another
        // full-screen ad at once. This ad needs a new loadAd before it can show again.
        state_ = LoadState::Closed;
        clearOverlay();
        net_.emit("interstitial", "close", {{"unit", unit_}});
        onAdClosed.raise(this, {});
    }
    // The ad stays on screen; a tap does not close it.
    void tap() {
        net_.emit("interstitial", "left-application", {{"unit", unit_}});
        onAdLeavingApplication.raise(this, {});
    }

private:
    void clearOverlay() {
        auto& o = net_.overlayState();
        o.fullScreen = AdOverlay::FullScreen::None;
        o.fullScreenUnit.clear();
        o.closeVisible = false;
        net_.showingInterstitial.reset();
    }

    AdNetwork::Impl& net_;
    std::string unit_;
    LoadState state_ = LoadState::Idle;
    bool fills_ = false;
    double readyAt_ = 0;
};

// Keeps only the placement's name. Readiness and the showing live in Impl, so several objects for
// one placement agree.
class SimVideoContent : public VideoContent {
public:
    SimVideoContent(AdNetwork& net, AdNetwork::Impl& impl, std::string placement)
        : net_(net), impl_(impl), placement_(std::move(placement)) {}

    bool isReady() const override { return net_.isReady(placement_); }
    void show(ShowFinished finished) override {
        impl_.throwIf("video.show");
        if (!isReady() || net_.overlay().fullScreen != AdOverlay::FullScreen::None) {
            impl_.emit("video", "show-failed", {{"placement", placement_}});
            // A refused showing reports before show() returns and uses nothing up: a video that
            // was ready stays ready.
            if (finished) finished(ShowResult::Failed);
            return;
        }
        ++impl_.counters().videoShows;
        auto& p = impl_.placements[placement_];
        // The video is used up; the placement is ready again only after the load that endVideo
        // requests has filled.
        p.ready = false;
        impl_.video = AdNetwork::Impl::ShowingVideo{placement_, impl_.now(), std::move(finished)};
        auto& o = impl_.overlayState();
        o.fullScreen = AdOverlay::FullScreen::Video;
        o.fullScreenUnit = placement_;
        o.closeVisible = false;
        o.videoSecondsLeft = impl_.config().videoSeconds;
        impl_.emit("video", "show", {{"placement", placement_}});
        // Here the game's callback runs inside show(), and the attempt still counts in videoShows.
        if (impl_.config().videoOutcome == VideoOutcome::Failed) impl_.endVideo(ShowResult::Failed);
    }

private:
    AdNetwork& net_;
    AdNetwork::Impl& impl_;
    std::string placement_;
};

// Rebuilds the banner part of the overlay from scratch. With several visible banners, the one
// created last wins.
void AdNetwork::Impl::refreshBanner() {
    auto& o = net.overlay_;
    bool was = o.bannerShown;
    o.bannerShown = false;
    for (auto& b : banners) {
        if (b->visible()) {
            o.bannerShown = true;
            o.bannerUnit = b->unit();
            o.bannerPosition = b->position();
        }
    }
    if (!o.bannerShown) o.bannerUnit.clear();
    // Traced only when the strip goes from hidden to shown, not when one visible banner replaces
    // another.
    if (o.bannerShown && !was)
        emit("banner", "show", {{"unit", o.bannerUnit}, {"position", adPositionName(o.bannerPosition)}});
}

void AdNetwork::Impl::endVideo(ShowResult result) {
    if (!video) return;
    // Moved out and cleared first, because the callback at the end may show another placement's
    // video, which fills `video` and the overlay again.
    ShowingVideo ended = std::move(*video);
    video.reset();
    auto& o = net.overlay_;
    o.fullScreen = AdOverlay::FullScreen::None;
    o.fullScreenUnit.clear();
    o.closeVisible = false;
    o.videoSecondsLeft = 0;
    emit("video", showResultName(result), {{"placement", ended.placement}});
    // The placement fetches its next video once this one is over.
    if (auto it = placements.find(ended.placement); it != placements.end()) loadPlacement(it->second);
    if (ended.finished) ended.finished(result);
}

// The settings are copied, so changes through config() do not reach the shipped configuration.
AdNetwork::AdNetwork() : config_(installedAdConfig()), impl_(std::make_unique<Impl>(*this)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
AdNetwork::~AdNetwork() = default;

// Due times and start times are absolute readings of this clock, so attach it before the first
// load.
void AdNetwork::attach(const GameClock* clock, const Trace* trace) {
    clock_ = clock;
    trace_ = trace;
}

void AdNetwork::throwIfConfigured(const char* operation) const {
    if (config_.throwingOperations.count(operation))
        throw std::runtime_error(std::string("ad network: ") + operation + " failed");
}

void AdNetwork::update() {
    // Copies: a handler may destroy an ad or create the next one.
    auto banners = impl_->banners;
    for (auto& b : banners) b->update();
    auto interstitials = impl_->interstitials;
    for (auto& i : interstitials) i->update();

    const double now = impl_->now();
    for (auto& [name, p] : impl_->placements) {
        // The whole answer is these flags and a trace line; the game learns of a ready video by
        // asking isReady().
        if (!p.loading || now + 1e-9 < p.readyAt) continue;
        p.loading = false;
        p.ready = p.fills;
        impl_->emit("video", p.fills ? "ready" : "failed",
                    p.fills ? nlohmann::json{{"placement", name}}
                            : nlohmann::json{{"placement", name}, {"message", config_.video.failureMessage}});
    }

    // A negative setting turns the automatic close off. With the default 5, an ad shown at 12.0
    // closes on the first update from 17.0 on.
    if (impl_->showingInterstitial && config_.interstitialCloseAfterSeconds >= 0 &&
        now + 1e-9 >= impl_->interstitialShownAt + config_.interstitialCloseAfterSeconds)
        closeInterstitial();

    if (impl_->video) {
        // With the default settings, a video started at 10.0 has 25 seconds left at 15.0, and its
        // skip control appears then.
        double watched = now - impl_->video->startedAt;
        overlay_.videoSecondsLeft = std::max(0.0, config_.videoSeconds - watched);
        overlay_.closeVisible = watched + 1e-9 >= config_.videoSkippableAfterSeconds;
        // Manual matches neither branch, so only the countdown moves. Failed has already ended
        // inside show().
        if (config_.videoOutcome == VideoOutcome::Skipped && overlay_.closeVisible)
            impl_->endVideo(ShowResult::Skipped);
        else if (config_.videoOutcome == VideoOutcome::Finished && overlay_.videoSecondsLeft <= 1e-9)
            impl_->endVideo(ShowResult::Finished);
    }
}

void AdNetwork::initialize(const std::string& appId) {
    throwIfConfigured("display.initialize");
    ++counters_.displayInitializations;
    displayInitialized_ = true;
    appId_ = appId;
    impl_->emit("sdk", "initialize", {{"sdk", "display"}, {"appId", appId}});
}

std::shared_ptr<BannerView> AdNetwork::createBannerView(const std::string& unitId, AdSize size, AdPosition position) {
    ++counters_.bannerViews;
    auto banner = std::make_shared<SimBanner>(*impl_, unitId, position);
    impl_->banners.push_back(banner);
    impl_->emit("banner", "create",
                {{"unit", unitId},
                 {"size", size == AdSize::SmartBanner ? "smart" : "banner"},
                 {"position", adPositionName(position)}});
    return banner;
}

std::shared_ptr<InterstitialAd> AdNetwork::createInterstitial(const std::string& unitId) {
    ++counters_.interstitials;
    auto ad = std::make_shared<SimInterstitial>(*impl_, unitId);
    impl_->interstitials.push_back(ad);
    impl_->emit("interstitial", "create", {{"unit", unitId}});
    return ad;
}

void AdNetwork::reportSessionEvent(const std::string& name) {
    impl_->interstitialCap.event(name);
    impl_->emit("sdk", "session-event", {{"name", name}});
}

void AdNetwork::initialize(const std::string& gameId, bool testMode) {
    throwIfConfigured("video.initialize");
    ++counters_.videoInitializations;
    // An unsupported platform counts the attempt but stays uninitialized, so isReady() keeps
    // answering false.
    if (!config_.videoSupported) return;
    videoInitialized_ = true;
    videoGameId_ = gameId;
    videoTestMode_ = testMode;
    impl_->emit("sdk", "initialize", {{"sdk", "video"}, {"gameId", gameId}, {"testMode", testMode}});
    // Creates missing placements and restarts existing ones, so calling this again makes a ready
    // video unready until its new load is answered.
    for (const std::string& name : config_.videoPlacements) impl_->loadPlacement(impl_->placements[name]);
}

bool AdNetwork::isReady(const std::string& placement) const {
    if (!videoInitialized_) return false;
    auto it = impl_->placements.find(placement);
    return it != impl_->placements.end() && it->second.ready;
}

// Checks the name against the current settings, not whether a video is loaded; an unknown name
// gives null.
std::shared_ptr<VideoContent> AdNetwork::placementContent(const std::string& placement) {
    bool known = false;
    for (const std::string& name : config_.videoPlacements) known = known || name == placement;
    if (!known) return nullptr;
    return std::make_shared<SimVideoContent>(*this, *impl_, placement);
}

bool AdNetwork::closeInterstitial() {
    // This copy keeps the ad alive while close() resets the shared pointer and a handler perhaps
    // destroys the ad.
    auto showing = impl_->showingInterstitial;
    if (!showing) return false;
    showing->close();
    return true;
}

bool AdNetwork::tapAd() {
    if (auto showing = impl_->showingInterstitial) {
        showing->tap();
        return true;
    }
    // Copied because the handler may destroy the banner, which erases it from the list.
    auto banners = impl_->banners;
    for (auto& b : banners) {
        if (!b->visible()) continue;
        impl_->emit("banner", "left-application", {{"unit", b->unit()}});
        b->onAdLeavingApplication.raise(b.get(), {});
        return true;
    }
    return false;
}

// Like skipVideo and failVideo, ends the showing whatever the countdown says; the three differ
// only in the result passed to the game.
bool AdNetwork::finishVideo() {
    if (!impl_->video) return false;
    impl_->endVideo(ShowResult::Finished);
    return true;
}

bool AdNetwork::skipVideo() {
    if (!impl_->video) return false;
    impl_->endVideo(ShowResult::Skipped);
    return true;
}

bool AdNetwork::failVideo() {
    if (!impl_->video) return false;
    impl_->endVideo(ShowResult::Failed);
    return true;
}

// The names must match those in press(), whose false does not tell an unknown name from a control
// with nothing to act on.
bool AdNetwork::isControl(std::string_view control) {
    for (const char* name : {"close", "tap", "finish", "skip", "fail"})
        if (control == name) return true;
    return false;
}

bool AdNetwork::press(std::string_view control) {
    if (control == "close") return closeInterstitial();
    if (control == "tap") return tapAd();
    if (control == "finish") return finishVideo();
    if (control == "skip") return skipVideo();
    if (control == "fail") return failVideo();
    return false;
}

}  // namespace platform::ads
