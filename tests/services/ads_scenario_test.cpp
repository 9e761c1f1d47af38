// Headless runs with the ad layer: the script presses the ad network's controls and the
// trace shows what the player saw, from a scene of its own and through the whole game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/prefs_dir.h"
#include "tests/support/run_binary.h"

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

// A new player from the title through levels 1 and 2 by keys, with one long pause in
// level 1, on the shipped ad settings. The game asks for an interstitial at five
// moments: before each level, at the pause and at each finish.
TEST(AdsScenario, TwoLevelsWithAPauseShowAtMostTwoInterstitials) {
    const std::string script = R"(
at 4 key return down          # the menu's PLAY
at 4.1 key return up
at 6 key return down          # the garage's welcome
at 6.1 key return up
at 8 key return down          # the garage's PLAY
at 8.1 key return up
at 10 key return down         # the ring's PLAY: level 1, and the first interstitial
at 10.1 key return up
at 13 ad close
at 20 key return down         # START
at 20.1 key return up
at 21 autopilot on
at 24 key boost down          # the boost tutorial's two taps
at 24.05 key boost up
at 24.15 key boost down
at 24.2 key boost up
at 30 key back down           # the pause, for a minute and a half
at 30.1 key back up
at 115 key back down
at 115.1 key back up
at 137 ad close               # the finish's interstitial, two minutes after the first
at 140 key return down        # NEXT
at 140.1 key return up
at 144 key return down        # the ring's PLAY: level 2
at 144.1 key return up
at 154 key return down        # START
at 154.1 key return up
at 155 autopilot on
)";
    const test::Trace t = test::runHeadless("ads-two-levels", script, "--seconds 200");
    // 0: every line was done, both `ad close`s found an interstitial on screen.
    ASSERT_EQ(t.exitCode, 0) << t.err;
    ASSERT_EQ(t.named("mission", "completed").size(), 2u);

    std::vector<std::string> answers;
    for (const auto& e : t.named("ad")) {
        if (e["kind"] != "interstitial" || (e["action"] != "show" && e["action"] != "capped")) continue;
        answers.push_back(e["placement"].get<std::string>() + " " +
                          (e["action"] == "show" ? "show" : e["cap"].get<std::string>()));
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"levelStart show", "pause minSecondsBetweenShows", "levelEnd show",
                                                 "levelStart eventBetweenShows", "levelEnd minSecondsBetweenShows"}));
}

}  // namespace
