// The ad configuration file: what the shipped one holds, and how a damaged one is
// reported and survived.
#include "platform/ads/ad_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace {

using platform::ads::AdConfig;
using platform::ads::VideoOutcome;

// The network is our stand-in, so every identifier is one of ours and none is written
// in a real ad vendor's format.
TEST(AdConfig, ShippedFileNamesEveryIdentifierInOurOwnFormat) {
    const AdConfig& c = platform::ads::installedAdConfig();
    for (const std::string* id :
         {&c.appId, &c.bannerId, &c.interstitialId, &c.videoGameId, &c.testBannerId, &c.testInterstitialId})
        EXPECT_TRUE(id->starts_with("stuntrun-") && id->size() > 9) << *id;
    EXPECT_NE(c.bannerId, c.testBannerId);
    EXPECT_NE(c.interstitialId, c.testInterstitialId);
}

TEST(AdConfig, BadValuesAreReportedWithTheirPlaceAndKeepTheDefaults) {
    const auto file = std::filesystem::temp_directory_path() / ("stunt_ads_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << R"({"production": {"appID": 7},
        "network": {"interstitial": {"fillRate": 2, "loadSeconds": 0.25}, "videoOutcome": "maybe"}})";
    std::vector<std::string> warnings;
    platform::Trace trace;
    trace.setSink([&](const nlohmann::json& e) {
        if (e["event"] == "log" && e["level"] == "warning") warnings.push_back(e["message"]);
    });
    platform::Log log(&trace);
    log.setPrintLevel(platform::LogLevel::Error);
    const AdConfig c = platform::ads::loadAdConfig(file, &log);
    std::filesystem::remove(file);

    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find(file.string() + ": production.appID"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("network.interstitial.fillRate"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("network.videoOutcome"), std::string::npos) << warnings[2];
    EXPECT_EQ(c.appId, "");
    EXPECT_EQ(c.interstitial.fillRate, AdConfig().interstitial.fillRate);
    EXPECT_EQ(c.interstitial.loadSeconds, 0.25);
    EXPECT_EQ(c.videoOutcome, VideoOutcome::Finished);
}

}  // namespace
