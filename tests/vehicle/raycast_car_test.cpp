/*
 * Drives cars in a simulated physics world and checks how they move: acceleration, gears, brakes,
 * boost, steering and the data they are built from. A typical test makes a world, gets a car whose
 * engine already runs, sets its inputs and lets the world run for some seconds. Tests that compare
 * two cars give each its own world, so one cannot disturb the other. Speeds are in km/h.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/physics/physics_world.h"

using namespace platform;
using stunt_test::PhysicsWorld;

namespace {

// A car on flat ground with its engine running.
VehicleController& runningCar(PhysicsWorld& w, int index = 0) {
    w.ground();
    auto& car = w.car(index);
    car.KillOrStartEngine();
    // Starting takes time, so the switch alone does not give a running engine; a second covers it.
    w.run(1);
    EXPECT_TRUE(car.engineRunning());
    return car;
}

void driveTo(PhysicsWorld& w, VehicleController& car, float kmh) {
    car.inputs.throttle = 1;
    // Goes frame by frame to let go of the throttle just past the wanted speed, and gives up after
    // 60 * 30 = 1800 frames, 30 seconds.
    for (int i = 0; i < 60 * 30 && car.speed() < kmh; ++i) w.run(1.0 / 60);
    car.inputs.throttle = 0;
    ASSERT_GE(car.speed(), kmh);
}

}  // namespace

TEST(RaycastCar, AcceleratesShiftsUpReachesTopSpeedAndBrakesToRest) {
    PhysicsWorld w;
    auto& car = runningCar(w);
    const CarData& data = w.cars().at(0);
    car.inputs.throttle = 1;
    float last = car.speed();
    int highestGear = car.currentGear();
    for (int second = 0; second < 40; ++second) {
        w.run(1);
        // Only the first ten seconds must each add more than 3 km/h, since the gain shrinks toward
        // top speed.
        if (second < 10) {
            EXPECT_GT(car.speed(), last + 3) << "second " << second;
        }
        last = car.speed();
        highestGear = std::max(highestGear, car.currentGear());
    }
    // Forward gears count from 1, so the top gear's number equals the number of ratios.
    EXPECT_EQ(highestGear, static_cast<int>(data.gearRatios.size()));
    EXPECT_NEAR(car.speed(), data.topSpeed, data.topSpeed * 0.02f);
    // Straight along its own heading, upright.
    EXPECT_NEAR(car.transform().position().x, 0, 2);
    EXPECT_GT(car.transform().position().z, 1000);

    car.inputs.throttle = 0;
    car.inputs.brake = 1;
    // Negative means not stopped yet; the first slow frame sets the time and ends the loop, so
    // frame 120 gives 2.0 s. A car still rolling after ten seconds leaves -1 and fails the lower
    // bound.
    double stopped = -1;
    for (int frame = 0; frame < 60 * 10 && stopped < 0; ++frame) {
        w.run(1.0 / 60);
        if (car.speed() < 0.5f) stopped = frame / 60.0;
    }
    EXPECT_GT(stopped, 1);  // a real stop from top speed, not a wall
    EXPECT_LT(stopped, 8);
}

TEST(RaycastCar, HoldingTheBrakeAtAStandstillSelectsReverse) {
    PhysicsWorld w;
    auto& car = runningCar(w);
    const float z0 = car.transform().position().z;
    car.inputs.brake = 1;
    w.run(3);
    EXPECT_EQ(car.currentGear(), -1);
    EXPECT_LT(car.transform().position().z, z0 - 5);
    EXPECT_LE(car.speed(), w.cars().at(0).reverseTopSpeed + 1);
    // Throttle, once stopped, takes it forward again.
    car.inputs.brake = 0;
    car.inputs.throttle = 1;
    // Six seconds have to cover both ending the backward roll and driving past the starting point
    // again.
    w.run(6);
    EXPECT_GT(car.currentGear(), 0);
    EXPECT_GT(car.transform().position().z, z0);
}

TEST(RaycastCar, TheHandbrakeStopsTheCar) {
    PhysicsWorld coast, hand;
    auto& coasting = runningCar(coast);
    auto& braking = runningCar(hand);
    driveTo(coast, coasting, 80);
    driveTo(hand, braking, 80);
    braking.inputs.handbrake = 1;
    coast.run(5);
    hand.run(5);
    // The coasting car shows that five seconds without throttle do not stop a car, so the other's
    // halt is the handbrake's work.
    EXPECT_GT(coasting.speed(), 40);
    EXPECT_LT(braking.speed(), 0.5f);
    EXPECT_GE(braking.currentGear(), 0);  // the handbrake never selects reverse
}

TEST(RaycastCar, WithTheEngineOffThrottleDoesNothing) {
    PhysicsWorld w;
    w.ground();
    auto& car = w.car();
    car.inputs.throttle = 1;
    w.run(3);
    EXPECT_FALSE(car.engineRunning());
    EXPECT_LT(car.speed(), 0.5f);
    EXPECT_EQ(car.currentGear(), 0);
}

TEST(RaycastCar, BoostRaisesAccelerationAndDrainsTheReserve) {
    PhysicsWorld plain, boosted;
    auto& a = runningCar(plain);
    auto& b = runningCar(boosted);
    a.inputs.throttle = b.inputs.throttle = 1;
    b.inputs.boost = 2.5f;
    plain.run(4);
    boosted.run(4);
    EXPECT_GT(b.speed(), a.speed() * 1.15f);
    EXPECT_FLOAT_EQ(a.NoS, VehicleController::kNitroMax);
    // Four seconds of boost must take more than three seconds' worth, which leaves a second of
    // slack.
    EXPECT_LT(b.NoS, 100 - 3 * b.nitroDrainPerSecond);
    // Off the button the reserve refills.
    const float drained = b.NoS;
    b.inputs.boost = 1;
    boosted.run(4);
    // Holds only while the refill stays short of the full reserve, as the expected value has no
    // upper limit.
    EXPECT_NEAR(b.NoS, drained + 4 * b.nitroRefillPerSecond, 0.5f);
}

TEST(RaycastCar, ALockedXAxisHoldsUnderFullSteering) {
    PhysicsWorld w;
    auto& car = runningCar(w);
    driveTo(w, car, 60);
    car.getComponent<RigidBody>()->setConstraints(kFreezePositionX);
    const float x = car.transform().position().x;
    car.inputs.throttle = 1;
    car.inputs.steer = 0.99f;
    w.run(3);
    EXPECT_NEAR(car.transform().position().x, x, 0.05f);
    EXPECT_GT(car.speed(), 20);  // still moving, along z only
}

TEST(RaycastCar, TheGaragesLastCarIsClearlyFasterThanItsFirst) {
    PhysicsWorld first, last;
    auto& a = runningCar(first, 0);
    auto& b = runningCar(last, 7);
    a.inputs.throttle = b.inputs.throttle = 1;
    first.run(8);
    last.run(8);
    EXPECT_GT(b.speed(), a.speed() + 15);
}

TEST(RaycastCar, TheSameDriveInAFreshWorldEndsBitForBit) {
    auto drive = [] {
        PhysicsWorld w;
        auto& car = runningCar(w);
        car.inputs.throttle = 1;
        w.run(3);
        car.inputs.steer = 0.6f;
        car.inputs.boost = 2;
        w.run(2);
        car.inputs.throttle = 0;
        car.inputs.brake = 1;
        car.inputs.steer = -1;
        w.run(1.5);
        struct Pose {
            Vec3 p;
            Quat q;
        } pose{car.transform().position(), car.transform().rotation()};
        // Two cars that never moved would match too; this rules that out.
        EXPECT_GT(glm::length(pose.p), 30);
        return pose;
    };
    const auto a = drive(), b = drive();
    // The same bits, not merely equal values.
    EXPECT_EQ(std::memcmp(&a.p, &b.p, sizeof a.p), 0);  // NOLINT(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&a.q, &b.q, sizeof a.q), 0);  // NOLINT(bugprone-suspicious-memory-comparison)
}

TEST(RaycastCar, SelectingAnotherCarRebuildsTheBodyFromItsData) {
    PhysicsWorld w;
    auto& car = runningCar(w);
    driveTo(w, car, 50);
    const CarData& skyline = w.cars().at(7);
    // The index has to change first, as the rebuild takes its data from the car it selects.
    car.carIndex = 7;
    w.physics.rebuildBody(*car.getComponent<RigidBody>());
    EXPECT_EQ(car.getComponent<RigidBody>()->mass, skyline.mass);
    EXPECT_EQ(car.nitroDrainPerSecond, skyline.nitroDrain);
    EXPECT_GT(car.speed(), 45);  // it keeps its motion
    car.inputs.throttle = 1;
    w.run(40);
    EXPECT_NEAR(car.speed(), skyline.topSpeed, skyline.topSpeed * 0.02f);
}

// The garage the run was given is the one place a car's mass and balance come from: a
// mass written on the car's rigid body gives way to it.
TEST(RaycastCar, TheCarsMassAndBalanceComeFromTheRunsGarage) {
    // The process id keeps test runs at the same time from writing to one file.
    const auto file =
        std::filesystem::temp_directory_path() / ("stuntrun-heavy-cars-" + std::to_string(::getpid()) + ".json");
    {
        // The inner block closes the stream, so the text is written out before the catalog reads
        // it.
        std::ofstream out(file);
        out << R"({"cars": [{"name": "heavy", "mass": 2600, "centerOfMass": [0, -0.5, 0.1], "inertiaScale": 2,
                              "nitro": {"drainPerSecond": 40, "refillPerSecond": 2}}]})";
    }
    PhysicsWorld w;
    // Goes in before the car is made, so that its body is built from this file.
    w.engine.services().emplace<CarCatalogService>(file);
    w.ground();
    auto& car = w.car(0);
    car.getComponent<RigidBody>()->mass = 999;
    w.run(0.5);
    const RigidBody& body = *car.getComponent<RigidBody>();
    EXPECT_EQ(body.mass, 2600);
    EXPECT_EQ(body.centerOfMass, Vec3(0, -0.5f, 0.1f));
    EXPECT_EQ(body.inertiaScale, 2);
    EXPECT_EQ(body.linearDamping, 0);
    EXPECT_EQ(car.nitroDrainPerSecond, 40);
    EXPECT_EQ(car.nitroRefillPerSecond, 2);
    EXPECT_EQ(w.cars().at(0).name, "heavy");
    ASSERT_NE(car.body(), nullptr);  // it drives on wheels from the same garage
    // A height between 0.2 and 1.2 means it neither sank through the ground nor was thrown up.
    EXPECT_NEAR(car.transform().position().y, 0.7f, 0.5f);
    std::filesystem::remove(file);
}
