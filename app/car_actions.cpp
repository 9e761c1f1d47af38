/*
 * Gives scripts control of the player's car through two actions, car and input, and adds a
 * per-frame hook that can trace the car's state. Each action pairs a check, which judges the words
 * alone and answers with an empty string or a message, with a run step that parses the same words
 * again without testing the result, so the check must have passed first. Input values collect in
 * one HoldingDriver shared by successive input actions, while the car is looked up afresh at each
 * use rather than kept between calls.
 */
#include "app/car_actions.h"

#include <fmt/format.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/runtime.h"
#include "app/script_host.h"
#include "platform/core/engine.h"
#include "platform/deform/deformable_part.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/car_data.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"

namespace app {

namespace {

// The values index kInputNames, so both must keep the same order; kInputs is the count and must
// stay last.
enum Input { kThrottle, kBrake, kSteer, kHandbrake, kBoost, kInputs };
constexpr std::array<const char*, kInputs> kInputNames = {"throttle", "brake", "steer", "handbrake", "boost"};

// Returns a reference into held so that the caller can assign straight through it. The default
// case takes every value that is not one of the first four, -1 included, so the name must have
// been found first.
std::optional<float>& heldInput(platform::InputChanges& held, int which) {
    switch (which) {
        case kThrottle:
            return held.throttle;
        case kBrake:
            return held.brake;
        case kSteer:
            return held.steer;
        case kHandbrake:
            return held.handbrake;
        default:
            return held.boost;
    }
}

int inputIndex(const std::string& name) {
    for (int i = 0; i < kInputs; ++i)
        if (name == kInputNames[i]) return i;
    return -1;
}

std::string checkInput(const std::vector<std::string>& a) {
    const int which = inputIndex(a[0]);
    if (which < 0) return fmt::format("the input must be throttle, brake, steer, handbrake or boost, not \"{}\"", a[0]);
    double v;
    if (!parseNumber(a[1], v)) return fmt::format("\"{}\" is not a number", a[1]);
    // Steering runs from -1 to 1, boost from 1 to 2.5 and the rest from 0 to 1, ends included:
    // -0.5 is accepted for steer and refused for brake, and 0.5 is refused for boost.
    const double low = which == kSteer ? -1 : which == kBoost ? 1 : 0, high = which == kBoost ? 2.5 : 1;
    if (v < low || v > high) return fmt::format("{} takes a value from {} to {}", a[0], low, high);
    return "";
}

std::string checkCar(const std::vector<std::string>& a) {
    if (a[0] == "engine") return a.size() == 1 ? "" : "engine takes no value";
    if (a[0] == "select") {
        int k;
        // The tests run left to right: the size guards a[1], and k is compared only once parseInt
        // has filled it.
        if (a.size() != 2 || !parseInt(a[1], k) || k < 0 || k >= platform::CarCatalog::kGarageSize)
            return fmt::format("select takes a car from 0 to {}", platform::CarCatalog::kGarageSize - 1);
        return "";
    }
    if (a[0] == "steering") {
        for (auto mode : {platform::SteeringMode::Tilt, platform::SteeringMode::Wheel, platform::SteeringMode::Buttons})
            if (a.size() == 2 && a[1] == platform::steeringModeName(mode)) return "";
        return "steering takes tilt, wheel or buttons";
    }
    return fmt::format("the car action must be engine, select or steering, not \"{}\"", a[0]);
}

std::string carAction(platform::Engine& engine, const std::vector<std::string>& a) {
    if (a[0] == "steering") {
        // As the menu's steering setting does: the run's shared vehicle settings.
        for (auto mode : {platform::SteeringMode::Tilt, platform::SteeringMode::Wheel, platform::SteeringMode::Buttons})
            if (a[1] == platform::steeringModeName(mode))
                engine.services().get<platform::VehicleSettings>().setSteeringMode(mode);
        return "";
    }
    platform::VehicleController* car = platform::findPlayerVehicle(engine);
    if (!car) return "no car tagged Player with a VehicleController";
    if (a[0] == "engine") {
        car->KillOrStartEngine();
        return "";
    }
    // Only select gets this far, and checkCar has already accepted the number, so the result of
    // parseInt is not tested again.
    int k = 0;
    parseInt(a[1], k);
    car->carIndex = k;
    auto* physics = engine.system<platform::PhysicsSystem>();
    if (!physics) return "no physics system";
    auto* chassis = car->getComponent<platform::RigidBody>();
    if (!chassis) return "the Player car has no RigidBody to build a body on";
    // The index must be set before this call, since the body is built from the car it names.
    physics->rebuildBody(*chassis);
    return "";
}

// The garage's name of the car the body is built from.
std::string carName(platform::Engine& engine, const platform::VehicleController& car) {
    return engine.services().get<platform::CarCatalogService>().catalog(engine.log()).at(car.carIndex).name;
}

const char* engineState(const platform::VehicleController& car) {
    if (car.engineStarting()) return "starting";
    return car.engineRunning() ? "running" : "off";
}

}  // namespace

void addCarActions(ScriptHost& runner, int traceEvery) {
    // The script's driver holds the inputs the script gave until they are changed. It
    // takes the player's car of the moment the inputs are given; a game rule that has
    // taken the car (the finish, a speed gate) wins over it, as it does over the player,
    // and the player drives the car of a scene loaded later.
    auto script = std::make_shared<platform::HoldingDriver>();
    runner.actions().add("car", {1, 2, "car engine | car select K | car steering tilt|wheel|buttons", checkCar,
                                 [](ScriptContext& ctx, const std::vector<std::string>& a) {
                                     platform::Engine& engine = ctx.runtime.engine();
                                     if (!platform::findPlayerVehicle(engine) && engine.clock().frameCount() == 0) {
                                         // Before the first frame the scene is not there yet:
                                         // the action waits for it.
                                         ctx.later(2, [&ctx, &engine, a] {
                                             // The action has already returned by the time this
                                             // runs, so a problem goes through ctx.fail. The words
                                             // are captured by copy, while the context and engine
                                             // are references and must still exist then.
                                             if (std::string problem = carAction(engine, a); !problem.empty())
                                                 ctx.fail(problem);
                                         });
                                         return std::string();
                                     }
                                     return carAction(engine, a);
                                 }});
    // setDriver is given a raw pointer; the shared pointer captured here is what owns the driver,
    // so the registered action must last as long as a car uses it.
    runner.actions().add("input", {2, 2, "input throttle|brake|steer|handbrake|boost VALUE", checkInput,
                                   [script](ScriptContext& ctx, const std::vector<std::string>& a) {
                                       double v = 0;
                                       parseNumber(a[1], v);
                                       // Only the named input changes: throttle 1 followed by
                                       // steer -0.5 leaves both held. With no player car the value
                                       // is still stored, and the action reports no problem.
                                       heldInput(script->held, inputIndex(a[0])) = static_cast<float>(v);
                                       // The script is the driver now, in the player's place.
                                       if (auto* car = platform::findPlayerVehicle(ctx.runtime.engine()))
                                           car->setDriver(script.get());
                                       return std::string();
                                   }});
    runner.onEveryFrame([traceEvery](Runtime& runtime) {
        platform::Engine& engine = runtime.engine();
        platform::VehicleController* car = platform::findPlayerVehicle(engine);
        if (!car) return;
        // The test for zero or less comes first because it guards the modulo against zero and the
        // cast against a negative number. With 30, frames 0, 30 and 60 are traced if a player car
        // exists.
        if (traceEvery <= 0 || engine.clock().frameCount() % static_cast<std::uint64_t>(traceEvery) != 0) return;
        float damage = 0;
        for (auto* part : car->object().getComponentsInChildren<platform::DeformablePart>(true))
            damage += part->structuralDamage();
        const platform::Vec3 p = car->transform().position();
        const platform::Vec3 e = car->transform().eulerAngles();
        engine.trace().emit("car", {{"speed", car->speed()},
                                    {"gear", car->currentGear()},
                                    {"position", {p.x, p.y, p.z}},
                                    {"rotation", {e.x, e.y, e.z}},
                                    {"nitro", car->NoS},
                                    {"engine", engineState(*car)},
                                    {"damage", damage},
                                    {"car", car->carIndex},
                                    {"name", carName(engine, *car)}});
    });
}

}  // namespace app
