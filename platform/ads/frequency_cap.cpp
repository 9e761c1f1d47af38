/*
 * Decides whether an interstitial may appear by weighing a request against what happened earlier
 * in the run. request reads the history that shown and event write, and records the placement's
 * own time. It does not count an ad as shown: until the caller reports that through shown, the
 * first two caps stay idle.
 */
#include "platform/ads/frequency_cap.h"

namespace platform::ads {

namespace {
// Times are sums of frame steps: "120 s later" must not miss by a rounding.
constexpr double kEps = 1e-9;
}  // namespace

const char* FrequencyCap::request(const InterstitialCaps& caps, std::string_view placement, double now) {
    const char* cap = nullptr;
    if (everShown_ && !caps.eventBetweenShows.empty() && !eventsSinceShown_.contains(caps.eventBetweenShows))
        cap = "eventBetweenShows";
    else if (everShown_ && now + kEps < lastShownAt_ + caps.minSecondsBetweenShows)
        cap = "minSecondsBetweenShows";
    auto own = caps.minSecondsBetweenRequests.find(placement);
    auto last = lastRequestAt_.find(placement);
    if (!cap && own != caps.minSecondsBetweenRequests.end() && last != lastRequestAt_.end() &&
        now + kEps < last->second + own->second)
        cap = "minSecondsBetweenRequests";
    // Refused requests move the time too: with a 30 s gap, asks at 0, 20 and 40 s are refused at
    // both 20 and 40.
    if (last != lastRequestAt_.end())
        last->second = now;
    else
        lastRequestAt_.emplace(std::string(placement), now);
    return cap;
}

void FrequencyCap::shown(double now) {
    everShown_ = true;
    lastShownAt_ = now;
    eventsSinceShown_.clear();
}

void FrequencyCap::event(std::string_view name) {
    if (!eventsSinceShown_.contains(name)) eventsSinceShown_.emplace(name);
}

}  // namespace platform::ads
