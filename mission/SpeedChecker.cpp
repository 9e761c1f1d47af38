#include "mission/SpeedChecker.h"

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigid_body.h"

void SpeedChecker::describe(platform::ClassBuilder<SpeedChecker>& c) { c.field("speed", &SpeedChecker::speed); }

void SpeedChecker::onFirstFrame() {
    if (platform::SceneObject* player = engine().findWithTag("Player"))
        if (auto* controller = player->getComponent<platform::VehicleController>())
            vehicle = controller->handleAs<platform::VehicleController>();
}

namespace {
// The car a collider belongs to: the object of the body it moves with (a car's parts
// are its children), or the top of its hierarchy when it has no body. The cars sit
// under a common parent, so the very top is never the car itself.
platform::SceneObject& carRootOf(platform::Collider& collider) {
    if (platform::RigidBody* body = collider.attachedBody()) return body->object();
    return collider.object().root();
}
}  // namespace

void SpeedChecker::onTriggerEnter(platform::Collider& other) {
    engine().log().info("in");
    if (!carRootOf(other).compareTag("Player")) return;
    platform::VehicleController* car = vehicle.get();
    if (!car) return;
    const bool fast = car->speed() > static_cast<float>(speed);
    engine().trace().emit("gate",
                          {{"result", fast ? "passed" : "stopped"}, {"speed", car->speed()}, {"needed", speed}});
    if (fast) {
        engine().destroy(object());
        return;
    }
    // Too slow for the jump: the brakes take the car and hold the handbrake.
    car->takeControl({.handbrake = 1.0f});
}
