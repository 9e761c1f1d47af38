#pragma once
// The ad identifiers and the behaviour of the local ad network, from
// content/config/ads.json. Identifiers never live in code: a store build swaps this
// file, and tests change the network's settings to drive every branch of the ad layer.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Log;
}

namespace platform::ads {

// How the network answers the loads of one kind of ad.
struct FillSettings {
    double loadSeconds = 1.0;  // from the request to the answer, unscaled
    double fillRate = 1.0;     // share of requests that fill, spread evenly
    std::string failureMessage = "No fill";
};

// The network's own frequency setting for interstitials, as a real network's dashboard
// holds it: a request the setting caps is answered with no ad. Counted on the network's
// unscaled clock, so the time spent in menus, pauses and the ads themselves counts as
// play. Nothing is capped by default; rewarded and plain videos never are.
struct InterstitialCaps {
    // From one interstitial shown to the next, at least this long; 0: no limit.
    double minSecondsBetweenShows = 0;
    // A session event the game must report between two interstitials shown (the game
    // reports "drive" as a drive starts); empty: none needed.
    std::string eventBetweenShows;
    // By placement: from one request at it to its next, shown or not, at least this long.
    std::map<std::string, double, std::less<>> minSecondsBetweenRequests;
};

// What the simulated player does with a video once it shows.
enum class VideoOutcome {
    Finished,  // watches the countdown to the end
    Skipped,   // skips as soon as the skip control appears
    Failed,    // the video cannot play: the showing fails at once
    Manual,    // nothing happens until finishVideo, skipVideo or failVideo
};

struct AdConfig {
    // The game's production identifiers.
    std::string appId;
    std::string bannerId;
    std::string interstitialId;
    std::string videoGameId;
    // The network's test units, used in test mode, so a development run never asks for
    // the game's own ads.
    std::string testBannerId;
    std::string testInterstitialId;

    FillSettings banner;
    FillSettings interstitial;
    FillSettings video;
    InterstitialCaps interstitialCaps;
    // A loaded banner appears without a show call, as the display SDK's banners do.
    bool bannerShowsOnLoad = true;
    // The simulated player closes a showing interstitial after this long; negative
    // keeps it until closeInterstitial.
    double interstitialCloseAfterSeconds = 5.0;
    bool videoSupported = true;
    double videoSeconds = 30.0;
    double videoSkippableAfterSeconds = 5.0;
    VideoOutcome videoOutcome = VideoOutcome::Finished;
    std::vector<std::string> videoPlacements = {"video", "rewardedVideo"};
    // SDK operations that throw, to check the layer survives them: "display.initialize",
    // "banner.load", "interstitial.load", "interstitial.show", "video.initialize",
    // "video.show".
    std::set<std::string> throwingOperations;
};

// Reads `file`; a missing or broken file, or a bad value, logs one line naming the file
// and the place and keeps the defaults for what could not be read.
AdConfig loadAdConfig(const std::filesystem::path& file, const Log* log);

// The configuration shipped with the game, read once.
const AdConfig& installedAdConfig();
std::filesystem::path installedAdConfigFile();

}  // namespace platform::ads
