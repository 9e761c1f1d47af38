#include "mission/SpeedChecker.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigid_body.h"

void SpeedChecker::describe(platform::ClassBuilder<SpeedChecker>& c) {
    c.field("speed", &SpeedChecker::speed)
        .field("TooSlow", &SpeedChecker::TooSlow)
        .field("Warning", &SpeedChecker::Warning)
        .field("WarningText", &SpeedChecker::WarningText);
}

std::string SpeedChecker::warningFor(int kmh) { return fmt::format("GATE AHEAD: OVER {} KM/H", kmh); }

void SpeedChecker::onFirstFrame() {
    if (platform::SceneObject* player = engine().findWithTag("Player"))
        if (auto* controller = player->getComponent<platform::VehicleController>())
            vehicle = controller->handleAs<platform::VehicleController>();
}

void SpeedChecker::onFrame() {
    const platform::VehicleController* car = vehicle.get();
    bool approaching = false;
    if (car && car->canControl) {
        // The gate faces along the road: the car comes up from its negative side.
        const platform::Vec3 local = transform().inverseTransformPoint(car->transform().position());
        approaching = local.z < 0 && local.z > -kWarnAhead && std::abs(local.x) < kWarnAside;
    }
    warn(approaching && car->speed() <= static_cast<float>(speed));
}

void SpeedChecker::onDestroyed() { warn(false); }

void SpeedChecker::warn(bool on) {
    if (on == warning_) return;
    warning_ = on;
    if (on && WarningText) WarningText->setText(warningFor(speed));
    if (Warning) Warning->setActive(on);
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
    // Too slow for the jump: the brakes take the car and hold the handbrake. A car held
    // for good can never finish, so the run ends here and says why, rather than leaving
    // the player to watch the countdown run out.
    const bool first = car->canControl;
    car->takeControl({.handbrake = 1.0f});
    warn(false);
    if (!first) return;
    if (TooSlow) TooSlow->setActive(true);
    engine().trace().emit("mission", {{"result", "too slow"}, {"speed", car->speed()}, {"needed", speed}});
    if (platform::SceneObject* gm = engine().findWithTag("gm"))
        if (auto* manager = gm->getComponent<GameManager>()) manager->MissionFailedBecause("TOO SLOW");
}
