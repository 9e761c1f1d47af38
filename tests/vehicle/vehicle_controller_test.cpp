/*
 * Checks the car controller's own rules without simulated driving: the engine switch, the boost
 * reserve and the righting of an overturned car. Tests set the scripted body's speed and the
 * object's pose, tick the engine, then read back the inputs the controller passed to the body and
 * the teleports it asked for.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/setup/standard_setup.h"

using namespace platform;

namespace {

// A car with a scripted body, whose speed and pose the test sets.
struct ScriptedCar {
    // Members are built in this order and need those above: the engine takes the prefs, the object
    // the engine, the car the object.
    PrefsStore prefs;
    StandardEngine engine{prefs};
    SceneObject& object = engine.createObject("Car");
    VehicleController& car = object.addComponent<VehicleController>();
    ScriptedBody& body;

    // The car owns the body through the unique_ptr; the reference is for the test to use while the
    // car holds it.
    ScriptedCar() : body(*new ScriptedBody) { car.setBody(std::unique_ptr<VehicleBody>(&body)); }
    void run(double seconds) {
        // Rounds rather than cuts off, so a product just under a whole number does not lose a
        // frame: 3.1 s gives 186 frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) engine.tick(1.0 / 60);
    }
};

}  // namespace

TEST(VehicleController, TheEngineStartsAfterItsStartingPhaseAndTheToggleStopsIt) {
    ScriptedCar c;
    c.car.inputs.throttle = 1;
    c.run(0.1);
    EXPECT_FALSE(c.car.engineRunning());
    EXPECT_EQ(c.body.inputs().throttle, 0);  // no drive with the engine off

    c.car.KillOrStartEngine();
    EXPECT_TRUE(c.car.engineStarting());
    c.run(0.3);
    c.car.KillOrStartEngine();  // ignored while starting
    EXPECT_TRUE(c.car.engineStarting());
    // Now 0.7 s since the first switch: the starting phase outlasts 0.3 s and must end within
    // this.
    c.run(0.4);
    EXPECT_TRUE(c.car.engineRunning());
    EXPECT_FALSE(c.car.engineStarting());
    EXPECT_EQ(c.body.inputs().throttle, 1);
    EXPECT_TRUE(c.body.inputs().engineRunning);

    c.car.KillOrStartEngine();
    EXPECT_FALSE(c.car.engineRunning());
    c.run(0.1);
    EXPECT_EQ(c.body.inputs().throttle, 0);
}

TEST(VehicleController, BoostDrainsTheReserveOnlyWithThrottleAndRefillsAfter) {
    ScriptedCar c;
    c.car.KillOrStartEngine();
    c.run(1);
    c.car.inputs.boost = 2.5f;
    c.run(1);
    EXPECT_FLOAT_EQ(c.car.NoS, 100);  // no throttle, no boost
    c.car.inputs.throttle = 1;
    c.run(2);
    EXPECT_NEAR(c.car.NoS, 100 - 2 * c.car.nitroDrainPerSecond, 0.5f);
    EXPECT_FLOAT_EQ(c.body.inputs().boost, 2.5f);
    c.run(10);
    // An empty reserve gives no boost, and holding the button keeps it from refilling.
    EXPECT_EQ(c.car.NoS, 0);
    EXPECT_FLOAT_EQ(c.body.inputs().boost, 1);
    c.car.inputs.boost = 1;
    c.run(2);
    EXPECT_NEAR(c.car.NoS, 2 * c.car.nitroRefillPerSecond, 0.5f);
}

TEST(VehicleController, AnOverturnedSlowCarIsRightedAfterThreeSeconds) {
    struct Case {
        float roll, kmh, seconds;
        bool righted;
    };
    // Brackets each limit from both sides: a roll of 61 or 299 counts as overturned, 59 and 301 do
    // not; 4.9 km/h is slow, 5 is not; 3.1 s is enough, 2.9 s is not.
    const Case cases[] = {
        {90, 0, 3.1f, true}, {180, 0, 3.1f, true}, {299, 4.9f, 3.1f, true}, {61, 0, 3.1f, true}, {90, 0, 2.9f, false},
        {59, 0, 5, false},   {301, 0, 5, false},   {45, 0, 5, false},       {90, 5, 5, false},
    };
    for (const Case& k : cases) {
        ScriptedCar c;
        c.object.transform().setPosition({4, 1, 7});
        c.object.transform().setEulerAngles({0, 30, k.roll});
        c.body.setSpeedKmh(k.kmh);
        c.run(k.seconds);
        EXPECT_EQ(c.body.teleports(), k.righted ? 1 : 0) << "roll " << k.roll << " at " << k.kmh << " km/h";
        if (!k.righted) continue;
        // Lifted 3 units at the same x and z, upright, keeping its heading.
        EXPECT_EQ(c.body.lastTeleport(), Vec3(4, 4, 7));
        const Vec3 e = eulerFromQuat(c.body.lastTeleportRotation());
        EXPECT_NEAR(e.z, 0, 1e-3);
        EXPECT_NEAR(e.y, 30, 1e-3);
    }
}

TEST(VehicleController, OverturnedTimeAccumulatesAcrossInterruptions) {
    ScriptedCar c;
    c.object.transform().setEulerAngles({0, 0, 120});
    c.run(2);
    c.object.transform().setEulerAngles({0, 0, 0});
    c.run(1);
    c.object.transform().setEulerAngles({0, 0, 120});
    // 2 + 0.9 = 2.9 s overturned, just short of three; the next 0.2 s make 3.1. Had the upright
    // second reset the count, it would end at 1.1.
    c.run(0.9);
    EXPECT_EQ(c.body.teleports(), 0);
    c.run(0.2);
    EXPECT_EQ(c.body.teleports(), 1);
}

TEST(VehicleController, TheDirectionReferenceGivesTheRightedHeading) {
    ScriptedCar c;
    auto& direction = c.engine.createObject("Direction");
    direction.transform().setEulerAngles({0, 270, 0});
    // The reference's heading of 270 must win over the car's own 10.
    c.car.targetDirection = direction.handle();
    c.object.transform().setEulerAngles({0, 10, 180});
    c.run(3.1);
    ASSERT_EQ(c.body.teleports(), 1);
    EXPECT_NEAR(eulerFromQuat(c.body.lastTeleportRotation()).y, 270, 1e-3);
}
