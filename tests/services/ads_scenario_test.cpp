// A headless run with the ad layer and the analytics wrapper in its first scene: the
// script presses the ad network's controls and the trace shows what the player saw.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/prefs_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(AdsScenario, ScriptClosesTheInterstitialAndTheNextOneLoads) {
    const fs::path dir = test::tempFolder("stuntrun-ads-scenario");
    fs::remove_all(dir);
    fs::create_directories(dir / "prefs");
    std::ofstream(dir / "script.txt") << "at 1 call Ads_Manager ShowInterstitial\n"
                                         "at 2 ad close\n"
                                         "at 2.5 ad close\n";
    const std::string cmd = std::string(STUNT_BINARY) + " run --headless --seconds 3.5 --prefs " +
                            (dir / "prefs").string() + " --script " + (dir / "script.txt").string() + " --trace " +
                            (dir / "trace.jsonl").string() + " --content " STUNT_TEST_DATA "/../services/data 2>" +
                            (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    // 7: a line could not be done (the second close, below).
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);

    std::vector<std::string> interstitial;
    std::vector<std::string> analytics;
    int errors = 0;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["event"] == "ad" && e["kind"] == "interstitial") interstitial.push_back(e["action"]);
        if (e["event"] == "analytics") analytics.push_back(e["name"]);
        if (e["event"] == "error") ++errors;
    }
    EXPECT_EQ(interstitial, (std::vector<std::string>{"create", "load", "loaded", "show", "close", "destroy", "create",
                                                      "load", "loaded"}));
    EXPECT_EQ(analytics, std::vector<std::string>{"3.0.07"});
    // The second close finds nothing on screen, and the script says so.
    EXPECT_EQ(errors, 1);
    std::ifstream events(dir / "prefs" / "analytics.jsonl");
    std::string first;
    ASSERT_TRUE(std::getline(events, first));
    EXPECT_EQ(nlohmann::json::parse(first)["name"], "3.0.07");
    fs::remove_all(dir);
}

}  // namespace
