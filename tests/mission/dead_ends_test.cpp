// No dead ends on the real courses: a car driven with the throttle held, or kept to a
// lane straight through the hazards, never stands still for long before the mission
// ends, unless it is being put back on the road.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "tests/support/run_binary.h"

namespace {

struct Drive {
    int level;
    const char* driving;
};

class NoDeadEnds : public ::testing::TestWithParam<Drive> {};

glm::vec3 positionOf(const nlohmann::json& car) {
    return {car["position"][0].get<float>(), car["position"][1].get<float>(), car["position"][2].get<float>()};
}

TEST_P(NoDeadEnds, TheCarNeverStandsEightSecondsWithoutHelp) {
    const Drive d = GetParam();
    const auto t = test::runHeadless(
        fmt::format("deadend{}", d.level),
        fmt::format("at 0 prefs int currentlevel {0}\nat 0 prefs int unlockedlevel {0}\nat 0 prefs int tut 1\n"
                    "at 0.5 call GameManager StartEngine\nat 1 {1}\n",
                    d.level, d.driving),
        "--scene _GamePlay --seconds 75 --trace-car 15");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const auto* end = t.first("mission", "failed");
    if (!end) end = t.first("mission", "completed");
    ASSERT_NE(end, nullptr) << "the mission ends";
    const double over = (*end)["t"];
    std::vector<double> respawns;
    for (const auto& r : t.named("respawn")) respawns.push_back(r["t"]);
    const auto cars = t.named("car");
    // Every stretch of 8 s before the end either moves the car a metre or holds a respawn.
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const double from = cars[i]["t"];
        if (from + 8 > over) break;
        bool moved = false;
        for (std::size_t j = i + 1; j < cars.size() && cars[j]["t"].get<double>() <= from + 8 && !moved; ++j)
            moved = glm::distance(positionOf(cars[i]), positionOf(cars[j])) >= 1;
        bool helped = false;
        for (double r : respawns) helped = helped || (r >= from && r <= from + 8);
        ASSERT_TRUE(moved || helped) << d.driving << ": still from " << from << " s";
    }
}

std::vector<Drive> drives() {
    std::vector<Drive> out;
    for (int level : {2, 5, 12})
        for (const char* driving :
             {"input throttle 1", "autopilot lane 3", "autopilot lane -3", "autopilot lane 4.5", "autopilot lane -4.5"})
            out.push_back({level, driving});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, NoDeadEnds, ::testing::ValuesIn(drives()));

}  // namespace
