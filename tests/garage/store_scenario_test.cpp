// The garage as a player meets it, headless: buy the second car with exactly its price,
// watch a rewarded video, go on to the level screen, and drive the car bought.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_binary.h"

namespace {

TEST(StoreScenario, BuyWatchAVideoAndDriveTheCarBought) {
    const test::Trace t = test::runHeadless("garage",
                                            "at 0 prefs int cash 60000\n"
                                            "at 0.5 press Canvas/StartingDialog/Go\n"
                                            "at 1.6 press Canvas/StoreUI/NextCar\n"
                                            "at 2.0 press Canvas/StoreUI/Start\n"  // buy
                                            "at 4.0 press Canvas/StoreUI/RewardedVideo\n"
                                            "at 5.0 ad finish\n"
                                            "at 5.5 press Canvas/StoreUI/Start\n"  // play
                                            "at 6 prefs int currentlevel 1\n"
                                            "at 6 load _GamePlay\n",
                                            "--scene _Store --seconds 7 --trace-car 30");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    std::vector<std::string> story;
    for (const auto& e : t.events) {
        const std::string event = e["event"];
        if (event == "prefs" && e["frame"] != 0) story.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
        if (event == "save") story.push_back("save");
        if (event == "analytics" && e["name"] == "3.0.07Mustang2") story.push_back(e["name"]);
        if (event == "scene" && e["name"] != "_Store") story.push_back("scene " + e["name"].get<std::string>());
        if (event == "error") ADD_FAILURE() << e.dump();
    }
    EXPECT_EQ(story,
              (std::vector<std::string>{"mustang2=1", "currentcar=1", "cash=0", "cash=10000", "save", "3.0.07Mustang2",
                                        "scene _LevelScreen", "unlockedlevel=1", "currentlevel=1", "scene _GamePlay"}));
    const auto cars = t.named("car");
    ASSERT_FALSE(cars.empty());
    // The car trace names the car the gameplay scene kept.
    const auto& car = cars.back();
    EXPECT_TRUE(car.value("car", nlohmann::json()) == 1 || car.value("name", "") == "mustang2") << car.dump();
}

}  // namespace
