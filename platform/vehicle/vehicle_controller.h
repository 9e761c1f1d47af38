#pragma once
// The player's car, used by role: ignition with a short starting phase, the control
// switch, the driving inputs, gear, speed in km/h, the nitro reserve and the boost
// input, and the direction reference for righting an overturned car. Whoever drives
// (the input feeder, the autopilot, a game rule that takes the car away from the
// player) writes the inputs; the body reads them. The body is a `RaycastCar` on the
// wheels the physics world builds under the object's rigid body, from entry `carIndex`
// of the garage (content/cars.json): the one place a car's mass and balance come from.
#include <memory>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/wheeled_body.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/vehicle_driver.h"

namespace platform {

class CarCatalog;

class VehicleController : public Component, public WheelMount {
    STUNT_COMPONENT(VehicleController)
public:
    static void describe(ClassBuilder<VehicleController>& c);

    // Seconds the engine takes to start after the toggle.
    static constexpr float kStartingSeconds = 0.6f;
    // Righting: a car on its side or roof (roll in (60, 300)), slower than 5 km/h, for
    // more than 3 s of accumulated time, is lifted 3 units and set upright.
    static constexpr float kRightingRollLow = 60, kRightingRollHigh = 300;
    static constexpr float kRightingSpeed = 5, kRightingSeconds = 3, kRightingLift = 3;
    static constexpr float kNitroMax = 100;

    // --- who drives ---
    // Off once a game rule has taken the car from its driver (see takeControl): the
    // brakes drive it from then on.
    bool canControl = true;
    // The moment's inputs, written by the driver when the car asks (a test with no
    // driver sets them by hand).
    VehicleInputs inputs;
    // The driver while the car is under control; null: nobody, the inputs stay as they
    // are. The one it replaces hands over first. A driver that goes away calls
    // releaseDriver.
    void setDriver(VehicleDriver* driver);
    // Leaves the car without a driver if `driver` is the one set.
    void releaseDriver(const VehicleDriver& driver);
    // Who drives now: the brakes once canControl is off, else the driver set.
    VehicleDriver* driver();
    // Who hears the inputs of each frame once the driver wrote them (null: nobody).
    void setInputTap(VehicleInputTap* tap) { tap_ = tap; }
    VehicleInputTap* inputTap() const { return tap_; }
    // A game rule takes the car (the finish, a speed gate, a wreck): canControl goes
    // off, the driver hands over, and the brakes drive from now on, holding the inputs
    // the rule asks for (in the inputs at once) and leaving the others as the driver
    // left them. A car taken already keeps its brakes and what they hold, plus `hold`.
    void takeControl(const InputChanges& hold = {});

    // --- nitro and righting ---
    // 0..100; drains while boosting, refills slowly otherwise.
    float NoS = kNitroMax;
    float nitroDrainPerSecond = 25;
    float nitroRefillPerSecond = 5;
    // The reference whose heading an overturned car takes when it is righted.
    Handle<SceneObject> targetDirection;
    // Which of the eight cars' data the body was built from.
    int carIndex = 0;

    // --- engine ---
    // Starts the engine when it is off and not starting; stops it when it is running
    // and not starting; does nothing while it is starting.
    void KillOrStartEngine();
    bool engineRunning() const { return engineRunning_; }
    bool engineStarting() const { return starting_ > 0; }

    // Puts the car at a pose at once, at rest, its wheels settled: a car righted, or
    // put back on the road.
    void placeAt(const Vec3& position, const Quat& rotation);

    // --- read back ---
    float speed() const;  // km/h, never negative
    int currentGear() const;
    void setCurrentGear(int gear);
    float engineRpm() const;
    bool boosting() const { return boosting_; }

    void setBody(std::unique_ptr<VehicleBody> body) { body_ = std::move(body); }
    VehicleBody* body() const { return body_.get(); }

    // --- WheelMount: the physics world builds the car's rigid body ---
    // Mass, balance and inertia from the car data; no damping (the car models its drag).
    void setUpChassis(RigidBody& chassis) override;
    // A RaycastCar on wheels from the car data; a body a test set is left alone.
    void mountWheels(WheelFactory& wheels) override;

    void onFrame() override;
    // Hands the inputs of this moment to the body, which steps with them.
    void pushInputs();
    // The nitro bookkeeping for one step of `dt` scaled seconds.
    void stepNitro(float dt);

private:
    void updateRighting(float dt);
    const CarCatalog& garage();

    std::unique_ptr<VehicleBody> body_;
    VehicleDriver* driver_ = nullptr;
    VehicleInputTap* tap_ = nullptr;
    HoldingDriver brakes_;
    bool engineRunning_ = false;
    float starting_ = 0;
    bool boosting_ = false;
    float overturned_ = 0;
};

// The car the player drives: the controller on the active object tagged "Player".
VehicleController* findPlayerVehicle(const Engine& engine);

}  // namespace platform
