#pragma once
// Applies the network's frequency setting (`InterstitialCaps`) to the interstitial
// requests of one run: it remembers when the last one showed, which session events the
// game has reported since, and when each placement last asked.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/ads/ad_config.h"

namespace platform::ads {

class FrequencyCap {
public:
    // The cap that answers a request at `placement` at `now` with no ad, by its key in
    // the settings, or nullptr when an ad may show. Capped or not, it is the
    // placement's latest request.
    const char* request(const InterstitialCaps& caps, std::string_view placement, double now);
    // An interstitial began to show at `now`.
    void shown(double now);
    // The game reported a session event, such as the start of a drive.
    void event(std::string_view name);

private:
    bool everShown_ = false;
    double lastShownAt_ = 0;
    std::set<std::string, std::less<>> eventsSinceShown_;
    std::map<std::string, double, std::less<>> lastRequestAt_;
};

}  // namespace platform::ads
