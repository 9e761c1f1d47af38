// How much a knock costs, with the real car models, physics and damage data: the
// starter car driven at a set speed into a rail and into a hazard's log, the health
// bar read after each. A light bump is a small mark on the bar; a hazard at speed
// costs a good share of it; parts come off only from hard hits.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "builder/cars.h"
#include "mission/carCrashManager.h"
#include "platform/deform/deformable_part.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/support/test_runtime.h"

namespace {

using nlohmann::json;

enum class Obstacle { Rail, Log };

json uiImage(const std::string& name) {
    return {{"name", name}, {"components", {{{"type", "RectTransform"}}, {{"type", "FillImage"}}}}};
}

// Far enough ahead for the starter car to reach `kmh`.
float obstacleZ(float kmh) { return 20 + 1.4f * kmh; }

// The car, a long stretch of ground and one obstacle across the road ahead.
std::string knockScene(int carIndex, Obstacle obstacle, float z) {
    json objects = json::array();
    objects.push_back({{"name", "Cars"}, {"children", {builder::car(carIndex)}}});
    objects.push_back({{"name", "Ground"},
                       {"position", {0, -0.5, 100}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {60, 1, 300}}}}}});
    if (obstacle == Obstacle::Rail)
        // A course's guard rail, met head-on: the hardest way to bump into one.
        objects.push_back({{"name", "Obstacle"},
                           {"position", {0, 0.35, z}},
                           {"components", {{{"type", "BoxCollider"}, {"size", {12, 0.7, 0.4}}}}}});
    else
        // A hazard's swinging log, held still where the car meets it.
        objects.push_back(
            {{"name", "Obstacle"},
             {"position", {0, 0.7, z}},
             {"components",
              {{{"type", "RigidBody"}, {"isKinematic", true}}, {{"type", "BoxCollider"}, {"size", {5.6, 0.9, 0.9}}}}}});
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}}}},
                       {"children",
                        {uiImage("Bust"),
                         {{"name", "GamePlayUI"},
                          {"components", {{{"type", "RectTransform"}}}},
                          {"children", {uiImage("HealthBar"), uiImage("CarImage")}}}}}});
    return json{{"scene", "knock"}, {"objects", objects}}.dump();
}

struct Knock {
    float fill = 1;
    float impactKmh = 0;
    int partsOff = 0;
    bool wrecked = false;
    int hits = 0;
};

// Drives car `carIndex` at `kmh` into the obstacle and lets it settle, `hits` times
// over (back at the start after each), or until the car is wrecked.
Knock knock(int carIndex, Obstacle obstacle, float kmh, int hits = 1) {
    test::TestRuntime rt;
    const float z = obstacleZ(kmh);
    rt.loadScene(knockScene(carIndex, obstacle, z), "knock");
    const std::string path = fmt::format("Cars/{}", builder::carName(carIndex));
    auto& car = rt.component<platform::VehicleController>(path);
    rt.frames(2);
    car.KillOrStartEngine();
    rt.frames(90);
    Knock result;
    auto& bar = rt.component<platform::FillImage>("Canvas/GamePlayUI/HealthBar");
    for (int round = 0; round < hits && car.canControl; ++round) {
        if (round > 0) {
            car.transform().setPosition({0, 0.9f, 0});
            car.transform().setEulerAngles({0, 0, 0});
            car.getComponent<platform::RigidBody>()->setVelocity({0, 0, 0});
            rt.frames(30);
        }
        bool hit = false;
        for (int frame = 0; frame < 60 * 40 && !hit; ++frame) {
            if (car.canControl) {
                car.inputs.throttle = car.speed() < kmh ? 1.0f : 0.0f;
                car.inputs.brake = car.speed() > kmh + 1 ? 0.5f : 0.0f;
            }
            // A nose within a metre of the obstacle is as good as a hit: hold the speed to there.
            if (car.transform().position().z > z - 3.6f) {
                result.impactKmh = car.speed();
                car.inputs.throttle = 0;
                hit = true;
            }
            rt.frames(1);
        }
        rt.seconds(3);
        result.hits = round + 1;
    }
    result.fill = bar.fillAmount();
    // A part that came off hangs from the scene's root now, no longer from the car.
    auto countOff = [&](auto&& self, const platform::SceneObject& o) -> void {
        for (auto& c : o.components())
            if (auto* part = dynamic_cast<platform::DeformablePart*>(c.get()))
                if (part->state() == platform::DeformablePart::State::Detached) ++result.partsOff;
        for (auto& child : o.children()) self(self, *child);
    };
    for (auto& root : rt.engine().activeScene().roots()) countOff(countOff, *root);
    result.wrecked = !car.canControl;
    return result;
}

struct Case {
    Obstacle obstacle;
    float kmh;
    float minFill, maxFill;
    int maxPartsOff;
};

class DamageTable : public ::testing::TestWithParam<Case> {};

TEST_P(DamageTable, TheHealthBarAfterOneKnock) {
    const Case c = GetParam();
    const Knock k = knock(0, c.obstacle, c.kmh);
    RecordProperty("fill", fmt::format("{:.2f}", k.fill));
    std::printf("%s at %.0f km/h (%.1f at contact): fill %.3f, parts off %d\n",
                c.obstacle == Obstacle::Rail ? "rail" : "log", c.kmh, k.impactKmh, k.fill, k.partsOff);
    EXPECT_NEAR(k.impactKmh, c.kmh, 4);
    EXPECT_GE(k.fill, c.minFill);
    EXPECT_LE(k.fill, c.maxFill);
    EXPECT_LE(k.partsOff, c.maxPartsOff);
    EXPECT_FALSE(k.wrecked);
}

// A bump of up to 20 km/h costs at most a tenth of the bar and drops nothing; a hazard
// met at speed costs 30 to 60 %.
INSTANTIATE_TEST_SUITE_P(StarterCar, DamageTable,
                         ::testing::Values(Case{Obstacle::Rail, 10, 0.9f, 1.0f, 0},
                                           Case{Obstacle::Rail, 20, 0.9f, 1.0f, 0},
                                           Case{Obstacle::Log, 60, 0.4f, 0.7f, 8},
                                           Case{Obstacle::Log, 100, 0.4f, 0.7f, 8}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return fmt::format("{}At{}Kmh", param.param.obstacle == Obstacle::Rail ? "Rail" : "Log",
                                                static_cast<int>(param.param.kmh));
                         });

TEST(DamageTable, TwoOrThreeHazardHitsWreckTheStarterCar) {
    const Knock k = knock(0, Obstacle::Log, 60, 5);
    std::printf("log at 60 km/h again and again: wrecked %d after %d hits, fill %.3f\n", k.wrecked, k.hits, k.fill);
    EXPECT_TRUE(k.wrecked);
    EXPECT_GE(k.hits, 2);
    EXPECT_LE(k.hits, 3);
}

}  // namespace
