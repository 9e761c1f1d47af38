// Who drives the car: one driver at a time writes its inputs, when the car asks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "app/runtime.h"
#include "platform/content/scene_files.h"
#include "platform/input/input_model.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/input_feeder.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_driver.h"

using namespace platform;

namespace {

constexpr double kDt = 0.05;

// Plays back recorded inputs, one a frame, and holds the last: a replay or a ghost.
class Replay final : public VehicleDriver {
public:
    std::vector<VehicleInputs> frames;
    std::vector<float> dts;
    std::size_t next = 0;
    void drive(VehicleInputs& in, float dt) override {
        dts.push_back(dt);
        if (next < frames.size()) in = frames[next++];
    }
};

// Has decided a steer the car has not taken yet.
class DecidesAhead final : public VehicleDriver {
public:
    void drive(VehicleInputs&, float) override {}
    void handOver(VehicleInputs& in) override { in.steer = 0.5f; }
};

class DriverFixture : public ::testing::Test {
protected:
    DriverFixture() : rt(app::RuntimeOptions{}), engine(rt.engine()) {
        SceneObject& car = engine.createObject("Car");
        car.setTag("Player");
        vc = &car.addComponent<VehicleController>();
        feeder = &engine.createObject("PlayerInput").addComponent<VehicleInputFeeder>();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine.tick(kDt);
    }
    void key(const char* name, bool down) { engine.services().get<InputModel>().queueKey(name, down); }

    app::Runtime rt;
    Engine& engine;
    VehicleController* vc = nullptr;
    VehicleInputFeeder* feeder = nullptr;
};

TEST_F(DriverFixture, ThePlayerDrivesACarNobodyElseDrivesAndStepsAsideForTheAutopilot) {
    key("w", true);
    run(10);
    EXPECT_EQ(vc->driver(), feeder);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 1.0f);

    // Switched on (with no route it decides nothing), the autopilot has the car: the
    // player's keys no longer reach it, the inputs stay as the player left them.
    Autopilot& pilot = engine.createObject("Autopilot").addComponent<Autopilot>();
    EXPECT_EQ(vc->driver(), &pilot);
    key("w", false);
    run(10);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 1.0f);

    // Switched off, it hands the car back to the player.
    pilot.setEnabled(false);
    run(1);
    EXPECT_EQ(vc->driver(), feeder);
    EXPECT_LT(vc->inputs.throttle, 1.0f);
}

TEST_F(DriverFixture, ARuleTakesTheCarAndTheBrakesHoldWhatItAsks) {
    key("w", true);
    key("right", true);
    run(10);
    ASSERT_FLOAT_EQ(vc->inputs.throttle, 1.0f);
    vc->takeControl({.handbrake = 1.0f});
    EXPECT_FALSE(vc->canControl);
    EXPECT_FLOAT_EQ(vc->inputs.handbrake, 1.0f);  // at once, not at the car's next frame
    EXPECT_NE(vc->driver(), feeder);
    key("w", false);
    key("right", false);
    run(10);
    // The rest stays as the player left it; nobody but the brakes drives now.
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 1.0f);
    EXPECT_FLOAT_EQ(vc->inputs.steer, 1.0f);
    EXPECT_FLOAT_EQ(vc->inputs.handbrake, 1.0f);
    // A second rule adds to what the brakes hold.
    vc->takeControl({.throttle = 0.0f});
    run(1);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 0.0f);
    EXPECT_FLOAT_EQ(vc->inputs.handbrake, 1.0f);
}

TEST_F(DriverFixture, AReplayIsOneDriverAskedOnceAFrame) {
    Replay replay;
    replay.frames = {{.throttle = 1}, {.throttle = 0.5f, .steer = -0.25f}, {.brake = 1, .boost = 2.5f}};
    vc->setDriver(&replay);
    key("w", true);  // the player's keys do not reach a car the replay drives
    run(1);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 1.0f);
    run(1);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 0.5f);
    EXPECT_FLOAT_EQ(vc->inputs.steer, -0.25f);
    run(2);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 0.0f);
    EXPECT_FLOAT_EQ(vc->inputs.brake, 1.0f);
    EXPECT_FLOAT_EQ(vc->inputs.boost, 2.5f);
    ASSERT_EQ(replay.dts.size(), 4u);
    EXPECT_FLOAT_EQ(replay.dts[0], static_cast<float>(kDt));
    // Once the replay lets go, the player takes the car again.
    vc->releaseDriver(replay);
    run(1);
    EXPECT_EQ(vc->driver(), feeder);
    EXPECT_EQ(replay.dts.size(), 4u);
}

TEST_F(DriverFixture, WhatADriverHasDecidedGoesInWhenTheCarIsTakenFromIt) {
    DecidesAhead ahead;
    vc->setDriver(&ahead);
    vc->takeControl();
    EXPECT_FLOAT_EQ(vc->inputs.steer, 0.5f);
    // Taken already: nothing is handed over twice.
    vc->inputs.steer = 0;
    vc->takeControl();
    EXPECT_FLOAT_EQ(vc->inputs.steer, 0.0f);
    // A driver replaced by another hands over too.
    vc->canControl = true;
    vc->setDriver(&ahead);
    Replay replay;
    vc->setDriver(&replay);
    EXPECT_FLOAT_EQ(vc->inputs.steer, 0.5f);
    vc->releaseDriver(replay);
}

}  // namespace

namespace {

// A car a scene file hands over with canControl off is the brakes' from the start.
TEST(DriverSceneKey, ACarWithoutControlInTheFileIsNotThePlayers) {
    app::Runtime rt(app::RuntimeOptions{});
    std::string error;
    const auto doc = nlohmann::json::parse(R"({"scene": "Held", "objects": [
        {"name": "Car", "tag": "Player", "components": [{"type": "VehicleController", "canControl": false}]},
        {"name": "PlayerInput", "components": [{"type": "VehicleInputFeeder"}]}]})");
    rt.engine().replaceActiveScene(rt.sceneFiles().buildScene(rt.engine(), doc, "held.json", "Held", error), false);
    ASSERT_TRUE(error.empty()) << error;
    auto* car = rt.engine().findByName("Car")->getComponent<VehicleController>();
    rt.engine().services().get<InputModel>().queueKey("w", true);
    for (int i = 0; i < 10; ++i) rt.engine().tick(kDt);
    EXPECT_FALSE(car->canControl);
    EXPECT_FLOAT_EQ(car->inputs.throttle, 0.0f);
    car->canControl = true;  // given back: the player drives again
    rt.engine().tick(kDt);
    EXPECT_FLOAT_EQ(car->inputs.throttle, 1.0f);
}

}  // namespace
