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
        const std::string event = e.value("event", "");
        const std::string name = e.value("name", "");
        if (event == "prefs" && e.value("frame", 0) != 0)
            story.push_back(e.value("key", "") + "=" + e.value("value", nlohmann::json()).dump());
        if (event == "save") story.push_back("save");
        if (event == "analytics" && name == "3.0.07Mustang2") story.push_back(name);
        if (event == "scene" && name != "_Store") story.push_back("scene " + name);
        if (event == "error") ADD_FAILURE() << e.dump();
    }
    EXPECT_EQ(story,
              (std::vector<std::string>{"mustang2=1", "currentcar=1", "cash=0", "cash=10000", "save", "3.0.07Mustang2",
                                        "scene _LevelScreen", "unlockedlevel=1", "currentlevel=1", "scene _GamePlay"}));
    const auto cars = t.named("car");
    ASSERT_FALSE(cars.empty());
    // The car trace names the car the gameplay scene kept.
    EXPECT_EQ(cars.back()["car"], 1);
    EXPECT_EQ(cars.back()["name"], "mustang2");
}

}  // namespace
