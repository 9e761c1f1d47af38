/*
 * Runs a car from the inputs of one driver at a time. Each frame counts down a pending engine
 * start, rights a car left overturned, asks the current driver to write the inputs, lets the tap
 * change them, settles the nitro and only then hands the clamped result to the body. The order
 * matters: stepNitro sets the flag that pushInputs reads to decide whether the boost gets through.
 * Without a body the ignition and the nitro still run, but speed, gear and rpm read 0 and the car
 * is not righted.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/car_data.h"
#include "platform/vehicle/raycast_car.h"

namespace platform {

void VehicleController::describe(ClassBuilder<VehicleController>& c) {
    c.field("canControl", &VehicleController::canControl)
        .field("NoS", &VehicleController::NoS)
        .field("nitroDrainPerSecond", &VehicleController::nitroDrainPerSecond)
        .field("nitroRefillPerSecond", &VehicleController::nitroRefillPerSecond)
        .field("targetDirection", &VehicleController::targetDirection)
        .field("carIndex", &VehicleController::carIndex)
        .handler("KillOrStartEngine", &VehicleController::KillOrStartEngine);
}

VehicleController* findPlayerVehicle(const Engine& engine) {
    SceneObject* player = engine.findWithTag("Player");
    return player ? player->getComponent<VehicleController>() : nullptr;
}

void VehicleController::setDriver(VehicleDriver* driver) {
    if (driver_ == driver) return;
    if (driver_) driver_->handOver(inputs);
    driver_ = driver;
}

void VehicleController::releaseDriver(const VehicleDriver& driver) {
    // The comparison keeps a driver that leaves late from unseating the one that has already
    // replaced it.
    if (driver_ == &driver) setDriver(nullptr);
}

VehicleDriver* VehicleController::driver() { return canControl ? driver_ : &brakes_; }

void VehicleController::takeControl(const InputChanges& hold) {
    // Only the first taking hands over and clears the brakes. A second one merges: a rule that
    // holds the handbrake at 1, followed by one that holds the throttle at 0, leaves both held.
    if (canControl) {
        if (driver_) driver_->handOver(inputs);
        canControl = false;
        brakes_.held.clear();
    }
    brakes_.held.merge(hold);
    hold.applyTo(inputs);
}

void VehicleController::KillOrStartEngine() {
    if (starting_ > 0) return;
    if (engineRunning_) {
        engineRunning_ = false;
        return;
    }
    starting_ = kStartingSeconds;
}

const CarCatalog& VehicleController::garage() {
    return engine().services().get<CarCatalogService>().catalog(engine().log());
}

void VehicleController::setUpChassis(RigidBody& chassis) {
    const CarData& data = garage().at(carIndex);
    chassis.mass = data.mass;
    chassis.centerOfMass = data.centerOfMass;
    chassis.inertiaScale = data.inertiaScale;
    chassis.linearDamping = 0;  // the car body models its own drag
}

void VehicleController::mountWheels(WheelFactory& wheels) {
    // A test's scripted body stays; a car of ours left over from a rebuild is replaced.
    if (body_ && !dynamic_cast<RaycastCar*>(body_.get())) return;
    const CarCatalog& catalog = garage();
    if (carIndex < 0 || carIndex >= catalog.size())
        engine().log().warn("{}: VehicleController.carIndex {} is not a car of the garage (0..{}); using car 0",
                            object().path(), carIndex, catalog.size() - 1);
    const CarData& data = catalog.at(carIndex);
    auto car = std::make_unique<RaycastCar>(data, object());
    car->setWheels(wheels.build(RaycastCar::wheelsFor(data), *car));
    // The car data overwrites whatever nitro rates the fields held before the wheels were mounted.
    nitroDrainPerSecond = data.nitroDrain;
    nitroRefillPerSecond = data.nitroRefill;
    setBody(std::move(car));
}

float VehicleController::speed() const { return body_ ? std::abs(body_->forwardSpeedKmh()) : 0.0f; }
int VehicleController::currentGear() const { return body_ ? body_->gear() : 0; }
void VehicleController::setCurrentGear(int gear) {
    if (body_) body_->setGear(gear);
}
float VehicleController::engineRpm() const { return body_ ? body_->engineRpm() : 0.0f; }

void VehicleController::onFrame() {
    const float dt = engine().clock().deltaTime();
    // Counted down before the driver and the nitro run, so an engine that catches in this frame
    // already gives throttle and boost in it.
    if (starting_ > 0) {
        starting_ -= dt;
        if (starting_ <= 0) {
            starting_ = 0;
            engineRunning_ = true;
        }
    }
    updateRighting(dt);
    if (VehicleDriver* d = driver()) d->drive(inputs, dt);
    if (tap_) tap_->took(inputs);
    stepNitro(dt);
    pushInputs();
}

void VehicleController::stepNitro(float dt) {
    // A boost needs throttle and a running engine; the reserve cannot go below 0, and
    // it refills only while no boost is asked for (else an empty reserve would pulse).
    const bool asked = inputs.boost > 1.0f && inputs.throttle > 0 && engineRunning_;
    // Decided on the reserve before this step drains it, so the step that empties the reserve
    // still boosts in full.
    boosting_ = asked && NoS > 0;
    // The drain grows with the boost: at 2.5 the factor is 1.5 / 1.5 = 1, so 25 per second empties
    // a full 100 in 4 s, while 1.75 halves the rate and lasts 8 s.
    if (boosting_)
        NoS = std::max(0.0f, NoS - nitroDrainPerSecond * dt * (inputs.boost - 1.0f) / 1.5f);
    else if (!asked)
        NoS = std::min(kNitroMax, NoS + nitroRefillPerSecond * dt);
}

void VehicleController::pushInputs() {
    if (!body_) return;
    // Clamps into a copy, so the driver's own values in inputs stay as written. A stopped engine
    // shuts the throttle but leaves brakes and steering working.
    DriveInputs in;
    in.engineRunning = engineRunning_;
    in.throttle = engineRunning_ ? std::clamp(inputs.throttle, 0.0f, 1.0f) : 0.0f;
    in.brake = std::clamp(inputs.brake, 0.0f, 1.0f);
    in.handbrake = std::clamp(inputs.handbrake, 0.0f, 1.0f);
    in.steer = std::clamp(inputs.steer, -1.0f, 1.0f);
    in.boost = boosting_ ? std::clamp(inputs.boost, 1.0f, 2.5f) : 1.0f;
    body_->setInputs(in);
}

void VehicleController::updateRighting(float dt) {
    if (!body_) return;
    const float roll = transform().eulerAngles().z;
    // The time adds up over separate spells, since landing upright does not reset it: 2 s on the
    // roof and another 1.5 s later pass the 3 s limit.
    if (roll > kRightingRollLow && roll < kRightingRollHigh && speed() < kRightingSpeed) overturned_ += dt;
    if (overturned_ <= kRightingSeconds) return;
    overturned_ = 0;
    // Upright, at the same x and z, lifted; heading from the direction reference when
    // there is one, else the car's own heading.
    const Vec3 pos = transform().position() + Vec3(0, kRightingLift, 0);
    float yaw = transform().eulerAngles().y;
    if (SceneObject* ref = targetDirection.get()) yaw = ref->transform().eulerAngles().y;
    placeAt(pos, quatFromEuler({0, yaw, 0}));
}

// Moves the transform, the rigid body's motion and the car body together; velocity left over from
// before would carry the car away from its new pose. Clearing the overturned time gives the placed
// car the full wait again.
void VehicleController::placeAt(const Vec3& position, const Quat& rotation) {
    transform().setPositionAndRotation(position, rotation);
    if (auto* rigid = getComponent<RigidBody>()) {
        rigid->setVelocity(Vec3(0));
        rigid->setAngularVelocity(Vec3(0));
    }
    if (body_) body_->teleport(position, rotation);
    overturned_ = 0;
}

}  // namespace platform
