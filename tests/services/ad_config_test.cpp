// The ad configuration file: what the shipped one holds, and how a damaged one is
// reported and survived.
#include "platform/ads/ad_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace {

using platform::ads::AdConfig;
using platform::ads::VideoOutcome;

// The network is our stand-in, so every identifier is one of ours and none is written
// in a real ad vendor's format.
TEST(AdConfig, ShippedFileNamesEveryIdentifierInOurOwnFormat) {
    const AdConfig& c = platform::ads::installedAdConfig();
    // Pointers spare a copy of each text. The prefix is nine characters long, so a size above 9
    // demands that something follows it.
    for (const std::string* id :
         {&c.appId, &c.bannerId, &c.interstitialId, &c.videoGameId, &c.testBannerId, &c.testInterstitialId})
        EXPECT_TRUE(id->starts_with("stuntrun-") && id->size() > 9) << *id;
    // Test and production identifiers must differ, or choosing the test ones would change nothing.
    EXPECT_NE(c.bannerId, c.testBannerId);
    EXPECT_NE(c.interstitialId, c.testInterstitialId);
}

TEST(AdConfig, ShippedFileCapsInterstitials) {
    const auto& caps = platform::ads::installedAdConfig().interstitialCaps;
    EXPECT_EQ(caps.minSecondsBetweenShows, 120);
    EXPECT_EQ(caps.eventBetweenShows, "drive");
    // Compares the whole map, so a placement added to the shipped file fails here until it is
    // listed. The comparator is part of the map's type and must be the same on both sides.
    EXPECT_EQ(caps.minSecondsBetweenRequests, (std::map<std::string, double, std::less<>>{{"pause", 60}}));
}

TEST(AdConfig, BadValuesAreReportedWithTheirPlaceAndKeepTheDefaults) {
    // The process number keeps test programs running side by side from sharing one file.
    const auto file = std::filesystem::temp_directory_path() / ("stunt_ads_" + std::to_string(::getpid()) + ".json");
    // Three values are wrong in different ways: a number where text belongs, a rate of 2, and an
    // outcome word that does not exist. The load time of 0.25 between them is good and has to
    // survive.
    std::ofstream(file) << R"({"production": {"appID": 7},
        "network": {"interstitial": {"fillRate": 2, "loadSeconds": 0.25}, "videoOutcome": "maybe"}})";
    std::vector<std::string> warnings;
    platform::Trace trace;
    // Log lines also reach the trace as events, so the sink can gather the warnings without
    // reading the console. It holds a reference to `warnings`, which is declared first and so
    // outlives the trace.
    trace.setSink([&](const nlohmann::json& e) {
        if (e["event"] == "log" && e["level"] == "warning") warnings.push_back(e["message"]);
    });
    platform::Log log(&trace);
    // Keeps the expected warnings off the console; the trace still receives them, as the count
    // below shows.
    log.setPrintLevel(platform::LogLevel::Error);
    const AdConfig c = platform::ads::loadAdConfig(file, &log);
    // Removed before the checks, so a failing one leaves no file behind.
    std::filesystem::remove(file);

    // Has to stop the test when the count is wrong, because the lines below index the list.
    ASSERT_EQ(warnings.size(), 3u);
    // Warnings are expected in a fixed order: production first, then the interstitial, then the
    // video outcome. Reading the sections in another order would break these checks.
    EXPECT_NE(warnings[0].find(file.string() + ": production.appID"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("network.interstitial.fillRate"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("network.videoOutcome"), std::string::npos) << warnings[2];
    EXPECT_EQ(c.appId, "");
    EXPECT_EQ(c.interstitial.fillRate, AdConfig().interstitial.fillRate);
    // The bad rate beside it does not cost this value: defaults are kept value by value, not for
    // the whole interstitial block.
    EXPECT_EQ(c.interstitial.loadSeconds, 0.25);
    EXPECT_EQ(c.videoOutcome, VideoOutcome::Finished);
}

struct BadCaps {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    const char* caps;  // the network's "interstitialCaps"
    // The dotted path the warning must give, from the top of the file down to the bad value.
    const char* place;
};

// GoogleTest finds this by its name and argument type, and prints the short name instead of the
// raw contents of the struct.
void PrintTo(const BadCaps& c, std::ostream* os) { *os << c.name; }

class AdConfigCaps : public ::testing::TestWithParam<BadCaps> {};

// A cap that cannot be read is named with the file and its place; the caps beside it
// still hold, so a typo in one cannot switch every cap off.
TEST_P(AdConfigCaps, ABadCapIsNamedAndTheOthersHold) {
    const auto file =
        std::filesystem::temp_directory_path() / ("stunt_ads_caps_" + std::to_string(::getpid()) + ".json");
    // The case's text is pasted in as it stands, so it must be a complete JSON value; the two
    // braces close the network and the file.
    std::ofstream(file) << R"({"network": {"interstitialCaps": )" << GetParam().caps << "}}";
    std::vector<std::string> warnings;
    platform::Trace trace;
    trace.setSink([&](const nlohmann::json& e) {
        if (e["event"] == "log" && e["level"] == "warning") warnings.push_back(e["message"]);
    });
    platform::Log log(&trace);
    log.setPrintLevel(platform::LogLevel::Error);
    const auto caps = platform::ads::loadAdConfig(file, &log).interstitialCaps;
    std::filesystem::remove(file);

    ASSERT_EQ(warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the warning must begin
    // with the file and the place, with nothing before them.
    EXPECT_EQ(warnings[0].rfind(file.string() + ": " + GetParam().place + ": expected", 0), 0u) << warnings[0];
    // A bad pause cap must be missing from the map, not present as zero, and the good levelEnd cap
    // must still be there.
    EXPECT_EQ(caps.minSecondsBetweenRequests, (std::map<std::string, double, std::less<>>{{"levelEnd", 30}}));
}

// Each case holds one fault beside a valid levelEnd cap of 30 seconds, which is what the shared
// test expects to survive; a new case needs the same. The 90000 seconds lie just over a day, which
// is 86400.
INSTANTIATE_TEST_SUITE_P(
    Places, AdConfigCaps,
    ::testing::Values(
        BadCaps{"NegativeSeconds",
                R"({"minSecondsBetweenShows": -1, "placements": {"levelEnd": {"minSecondsBetweenRequests": 30}}})",
                "network.interstitialCaps.minSecondsBetweenShows"},
        BadCaps{"AnEventThatIsNoText",
                R"({"eventBetweenShows": 5, "placements": {"levelEnd": {"minSecondsBetweenRequests": 30}}})",
                "network.interstitialCaps.eventBetweenShows"},
        BadCaps{"APlacementsSecondsAsText",
                R"({"placements": {"pause": {"minSecondsBetweenRequests": "60"},
                    "levelEnd": {"minSecondsBetweenRequests": 30}}})",
                "network.interstitialCaps.placements.pause.minSecondsBetweenRequests"},
        BadCaps{"MoreThanADay",
                R"({"placements": {"pause": {"minSecondsBetweenRequests": 90000},
                    "levelEnd": {"minSecondsBetweenRequests": 30}}})",
                "network.interstitialCaps.placements.pause.minSecondsBetweenRequests"},
        BadCaps{"APlacementThatIsNoObject",
                R"({"placements": {"pause": 60, "levelEnd": {"minSecondsBetweenRequests": 30}}})",
                "network.interstitialCaps.placements.pause"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
