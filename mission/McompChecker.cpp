#include "mission/McompChecker.h"

#include "mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigid_body.h"

void McompChecker::describe(platform::ClassBuilder<McompChecker>& c) { c.field("confetti", &McompChecker::confetti); }

void McompChecker::onTriggerEnter(platform::Collider& other) {
    platform::SceneObject& car = other.object();
    if (!car.compareTag("Player")) return;
    isCompleted = true;
    auto* controller = car.getComponent<platform::VehicleController>();
    vehicle = controller ? controller->handleAs<platform::VehicleController>()
                         : platform::Handle<platform::VehicleController>();
    if (controller) controller->takeControl();
    if (confetti) confetti->setActive(true);
    if (GameManager::instance && GameManager::instance->controlsUI) GameManager::instance->controlsUI->setActive(false);
    // The run is over once the car is through the gate: the display goes with the controls.
    if (GameManager::instance && GameManager::instance->GamePlayUI) GameManager::instance->GamePlayUI->setActive(false);
}

void McompChecker::onFrame() {
    platform::VehicleController* car = vehicle.get();
    if (!isCompleted || !car) return;
    const float speed = car->speed();
    if (speed > kRestSpeed) {
        // Full brakes and the finish's lock, the throttle shut.
        car->takeControl({.throttle = 0.0f, .brake = 1.0f, .handbrake = 1.0f, .steer = kFinishSteer});
        // Braking at full lock would spin the car sideways off the course; only its
        // sideways position is held.
        if (auto* body = car->getComponent<platform::RigidBody>()) body->setConstraints(platform::kFreezePositionX);
        car->setCurrentGear(0);
    } else if (speed < kRestSpeed) {
        if (GameManager::instance) GameManager::instance->MissionCompleted();
        isCompleted = false;
    }
}
