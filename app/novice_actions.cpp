#include "app/novice_actions.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/novice_driver.h"
#include "app/runtime.h"
#include "app/script_host.h"
#include "mission/carCrashManager.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"

namespace app {

namespace {

// A hit smaller than this is the car scraping along; it is told once it adds up.
constexpr float kTellHitAt = 0.01f;
// What hurt the car lies within this many metres of it.
constexpr float kHitReach = 7;
// A car this far below the road beside it has fallen off it (into a pit or off a deck).
constexpr float kFallenMetres = 1.2f;

// What the run's new player has done to the car so far, for the trace.
struct Watch {
    platform::Handle<NoviceDriver> driver;
    platform::Handle<carCrashManager> crash;
    float health = 1;
    float told = 1;
    bool fell = false;
};

std::string checkNovice(const std::vector<std::string>& a) {
    if (a[0] == "off") return "";
    int seed;
    if (parseInt(a[0], seed) && seed >= 0) return "";
    return fmt::format("novice takes a seed (a whole number from 0) or off, not \"{}\"", a[0]);
}

// The nearest thing that can hurt the car, in the words of the course data.
std::string culprit(const NoviceDriver& driver, const platform::Vec3& car, const platform::Quat& rotation) {
    const Sight near = driver.eyes().look(0, car, rotation, 0, 0, kHitReach);
    const SeenTrap* trap = nullptr;
    for (const SeenTrap& t : near.traps)
        if (!trap || t.nearest < trap->nearest) trap = &t;
    if (trap) return trap->kind;
    if (!near.trucks.empty()) return "truck";
    return "road";
}

void watchFrame(Runtime& runtime, Watch& watch) {
    NoviceDriver* driver = watch.driver.get();
    platform::Engine& engine = runtime.engine();
    platform::VehicleController* car = platform::findPlayerVehicle(engine);
    if (!driver || !driver->isActiveAndEnabled() || !car || !driver->eyes().ready()) return;
    if (!watch.crash)
        if (auto* crash = engine.findComponent<carCrashManager>()) watch.crash = crash->handleAs<carCrashManager>();
    platform::Vec3 pos;
    platform::Quat rot;
    car->transform().worldPose(&pos, &rot, nullptr);
    if (const carCrashManager* crash = watch.crash.get(); crash && crash->CrashDamage > 0) {
        watch.health = std::clamp(1 - crash->dm / crash->CrashDamage, 0.0f, 1.0f);
        if (watch.told - watch.health >= kTellHitAt || (watch.health == 0 && watch.told > 0)) {
            engine.trace().emit("novice", {{"what", "hit"},
                                           {"by", culprit(*driver, pos, rot)},
                                           {"damage", watch.told - watch.health},
                                           {"health", watch.health}});
            watch.told = watch.health;
        }
    }
    const RoadPlace at = driver->eyes().place(pos);
    if (at.stretch >= 0 && !watch.fell) {
        const RoadStretch& r = driver->eyes().road()[static_cast<std::size_t>(at.stretch)];
        const float along = std::clamp(at.along, -r.halfLength, r.halfLength);
        if (pos.y < r.middle.y + r.climb * along - kFallenMetres) {
            watch.fell = true;
            engine.trace().emit("novice", {{"what", "fell"}, {"position", {pos.x, pos.y, pos.z}}});
        }
    }
}

}  // namespace

void addNoviceActions(ScriptHost& runner) {
    auto watch = std::make_shared<Watch>();
    runner.actions().add("novice", {1, 1, "novice SEED|off", checkNovice,
                                    [watch](ScriptContext& ctx, const std::vector<std::string>& a) {
                                        platform::Engine& engine = ctx.runtime.engine();
                                        NoviceDriver* driver = watch->driver.get();
                                        if (!driver || driver->object().isBeingDestroyed()) {
                                            driver = &engine.createObject("Novice").addComponent<NoviceDriver>();
                                            watch->driver = driver->handleAs<NoviceDriver>();
                                        }
                                        const bool on = a[0] != "off";
                                        int seed = 0;
                                        if (on) parseInt(a[0], seed);
                                        if (on) driver->setSeed(static_cast<std::uint64_t>(seed));
                                        // Switching on again starts the player afresh from the new seed.
                                        driver->setEnabled(false);
                                        driver->setEnabled(on);
                                        engine.trace().emit("novice", {{"what", on ? "on" : "off"}, {"seed", seed}});
                                        return std::string();
                                    }});
    runner.onEveryFrame([watch](Runtime& runtime) { watchFrame(runtime, *watch); });
}

}  // namespace app
