/*
 * Reads the ad settings from a JSON file on top of the defaults of AdConfig, so a value that is
 * absent or refused leaves its field as it was. A Reader goes through the helpers with the file's
 * path and the log, and reports a bad value under its dotted place, such as
 * network.banner.fillRate. A bad value does not stop the load; only a file that cannot be read, or
 * is not a JSON object, ends it early with the defaults. installedAdConfig keeps the result of one
 * load for the rest of the run.
 */
#include "platform/ads/ad_config.h"

#include <fmt/format.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/text.h"

namespace platform::ads {

namespace {

using nlohmann::json;

// Each typed read follows one rule: an absent key passes silently, while a value of the wrong kind
// is reported and leaves out untouched. The path is held by reference and the log by pointer, so
// both must outlive the Reader.
class Reader {
public:
    Reader(const std::filesystem::path& file, const Log* log) : file_(file), log_(log) {}

    void report(const std::string& place, const std::string& what) const {
        std::string line = fmt::format("{}: {}: {}", file_.string(), place, what);
        // installedAdConfig passes no log, so its messages take the stderr branch.
        if (log_)
            log_->warn("{}", line);
        else
            std::fprintf(stderr, "%s\n", line.c_str());
    }

    void text(const json& obj, const char* key, const std::string& place, std::string& out) const {
        if (!obj.contains(key)) return;
        if (obj[key].is_string())
            out = obj[key].get<std::string>();
        else
            report(place + "." + key, "expected a text");
    }
    void number(const json& obj, const char* key, const std::string& place, double& out, double lo, double hi) const {
        if (!obj.contains(key)) return;
        const json& v = obj[key];
        // The type is tested first because get<double> throws on a text. Both limits are
        // themselves allowed, and a number outside them is refused, not clamped: a fillRate of 1.5
        // keeps the earlier value.
        if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi)
            report(place + "." + key, fmt::format("expected a number from {} to {}", lo, hi));
        else
            out = v.get<double>();
    }
    void boolean(const json& obj, const char* key, const std::string& place, bool& out) const {
        if (!obj.contains(key)) return;
        if (obj[key].is_boolean())
            out = obj[key].get<bool>();
        else
            report(place + "." + key, "expected true or false");
    }
    void fill(const json& obj, const char* key, const std::string& place, FillSettings& out) const {
        if (!obj.contains(key)) return;
        const json& f = obj[key];
        // Extends the place for nested reads, so a fault inside is reported as
        // network.video.loadSeconds and not just loadSeconds.
        std::string here = place + "." + key;
        if (!f.is_object()) return report(here, "expected an object");
        number(f, "loadSeconds", here, out.loadSeconds, 0, 3600);
        number(f, "fillRate", here, out.fillRate, 0, 1);
        text(f, "failureMessage", here, out.failureMessage);
    }

private:
    const std::filesystem::path& file_;
    const Log* log_;
};

void readCaps(const Reader& r, const json& caps, const std::string& place, InterstitialCaps& out) {
    // A cap beyond a day is a slip of the pen: no session waits that long for an ad.
    constexpr double kDay = 86400;
    if (!caps.is_object()) return r.report(place, "expected an object");
    r.number(caps, "minSecondsBetweenShows", place, out.minSecondsBetweenShows, 0, kDay);
    r.text(caps, "eventBetweenShows", place, out.eventBetweenShows);
    if (!caps.contains("placements")) return;
    const std::string placements = place + ".placements";
    if (!caps["placements"].is_object()) return r.report(placements, "expected an object");
    for (const auto& [name, p] : caps["placements"].items()) {
        const std::string here = placements + "." + name;
        if (!p.is_object()) {
            r.report(here, "expected an object");
            // One malformed placement is passed over and the rest are still read.
            continue;
        }
        // Starting from 0 means a missing or refused number adds no entry, just as a written 0
        // does; 30 is stored as 30 under the placement's name.
        double seconds = 0;
        r.number(p, "minSecondsBetweenRequests", here, seconds, 0, kDay);
        if (seconds > 0) out.minSecondsBetweenRequests[name] = seconds;
    }
}

// Members are read independently, so one that is refused keeps its default while the others still
// take effect.
void readNetwork(const Reader& r, const json& n, AdConfig& c) {
    const std::string place = "network";
    if (n.contains("interstitialCaps"))
        readCaps(r, n["interstitialCaps"], place + ".interstitialCaps", c.interstitialCaps);
    r.fill(n, "banner", place, c.banner);
    r.fill(n, "interstitial", place, c.interstitial);
    r.fill(n, "video", place, c.video);
    r.boolean(n, "bannerShowsOnLoad", place, c.bannerShowsOnLoad);
    // The range reaches down to -1 here, so unlike the other times in this section a negative
    // value can be stored.
    r.number(n, "interstitialCloseAfterSeconds", place, c.interstitialCloseAfterSeconds, -1, 3600);
    r.boolean(n, "videoSupported", place, c.videoSupported);
    r.number(n, "videoSeconds", place, c.videoSeconds, 0, 3600);
    r.number(n, "videoSkippableAfterSeconds", place, c.videoSkippableAfterSeconds, 0, 3600);
    if (n.contains("videoOutcome")) {
        static const std::pair<const char*, VideoOutcome> kOutcomes[] = {{"finished", VideoOutcome::Finished},
                                                                         {"skipped", VideoOutcome::Skipped},
                                                                         {"failed", VideoOutcome::Failed},
                                                                         {"manual", VideoOutcome::Manual}};
        bool known = false;
        for (auto& [name, outcome] : kOutcomes) {
            // The match is exact, capitals included. A value that is not a text equals none of the
            // names and is reported like an unknown word.
            if (n["videoOutcome"] == name) {
                c.videoOutcome = outcome;
                known = true;
            }
        }
        if (!known) r.report(place + ".videoOutcome", "expected finished, skipped, failed or manual");
    }
    if (n.contains("videoPlacements")) {
        const json& p = n["videoPlacements"];
        bool ok = p.is_array();
        // The list is taken whole or not at all: a single element that is not a text refuses it.
        // An empty array stands in when the value is no array, so the loop then does nothing. An
        // empty list is accepted and replaces the default.
        for (const json& e : ok ? p : json::array()) ok = ok && e.is_string();
        if (ok)
            c.videoPlacements = p.get<std::vector<std::string>>();
        else
            r.report(place + ".videoPlacements", "expected a list of texts");
    }
}

}  // namespace

AdConfig loadAdConfig(const std::filesystem::path& file, const Log* log) {
    AdConfig config;
    Reader r(file, log);
    std::string text, why;
    if (readFileGuarded(file, FileLimits::kContent, text, why) != FileRead::Read) {
        r.report("(file)", fmt::format("cannot be read{}; ads run with built-in network settings and no identifiers",
                                       why.empty() ? "" : " (" + why + ")"));
        return config;
    }
    std::string error;
    json doc = parseJsonText(text, file.string(), error);
    // Valid JSON is not enough: a file holding only a list or a number parses without error and is
    // still turned down.
    if (!error.empty() || !doc.is_object()) {
        r.report("(file)", "is not a JSON object; ads run with built-in network settings and no identifiers");
        return config;
    }
    if (doc.contains("production")) {
        const json& p = doc["production"];
        r.text(p, "appID", "production", config.appId);
        r.text(p, "bannerID", "production", config.bannerId);
        r.text(p, "interstitialID", "production", config.interstitialId);
        r.text(p, "videoAdID", "production", config.videoGameId);
    }
    if (doc.contains("test")) {
        const json& t = doc["test"];
        r.text(t, "bannerID", "test", config.testBannerId);
        r.text(t, "interstitialID", "test", config.testInterstitialId);
    }
    if (doc.contains("network")) {
        if (doc["network"].is_object())
            readNetwork(r, doc["network"], config);
        else
            r.report("network", "expected an object");
    }
    return config;
}

std::filesystem::path installedAdConfigFile() {
    // The content directory is a macro, fixed when the program is compiled and not looked up at
    // run time.
    return std::filesystem::path(STUNT_CONTENT_DIR) / "config" / "ads.json";
}

const AdConfig& installedAdConfig() {
    // Loaded on the first call, so later edits to the file show only after a restart. C++ runs
    // this initialiser once even when several threads arrive together, and the returned reference
    // stays valid until the statics are destroyed at exit.
    static const AdConfig config = loadAdConfig(installedAdConfigFile(), nullptr);
    return config;
}

}  // namespace platform::ads
