#pragma once
// A small gameplay scene for the mission's rules: three cars under a parent, three
// levels of start poses, traps and ending points, the controller with its countdown,
// and the panels and bars the rules show. Each car drives a scripted body whose speed
// the test sets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mission/GameManager.h"
#include "mission/Timer.h"
#include "mission/carCrashManager.h"
#include "mission/carselector.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/support/test_runtime.h"

namespace test {

class MissionTest : public ::testing::Test {
public:
    TestRuntime rt;
    std::vector<nlohmann::json> trace;

    // Loads the scene with "currentlevel" = `level`, then runs its first frame.
    void start(int level = 1, int partsPerCar = 10);

    platform::ScriptedBody& body();
    platform::VehicleController& car();
    GameManager& gm() { return rt.component<GameManager>("gm"); }
    Timer& timer() { return rt.component<Timer>("gm"); }
    carCrashManager& tracker();
    platform::PrefsStore& prefs() { return rt.prefs(); }
    std::vector<nlohmann::json> events(const std::string& name, const std::string& result = "") const;
    bool shown(const std::string& path) { return rt.object(path).activeInHierarchy(); }

    int carIndex = 0;
};

}  // namespace test
