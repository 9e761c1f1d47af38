#include "app/game_actions.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "app/script_host.h"
#include "platform/core/engine.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"

namespace app {

namespace {
// The script's autopilot: the one driving the player's car, else the one made earlier
// (it goes with its scene), else a new one.
platform::Autopilot& autopilotOf(platform::Engine& engine, platform::Handle<platform::Autopilot>& made) {
    if (platform::VehicleController* car = platform::findPlayerVehicle(engine))
        if (auto* driving = dynamic_cast<platform::Autopilot*>(car->driver())) return *driving;
    if (platform::Autopilot* earlier = made.get(); earlier && !earlier->object().isBeingDestroyed()) return *earlier;
    platform::Autopilot& pilot = engine.createObject("Autopilot").addComponent<platform::Autopilot>();
    made = pilot.handleAs<platform::Autopilot>();
    return pilot;
}
}  // namespace

void addGameActions(ScriptHost& runner) {
    auto made = std::make_shared<platform::Handle<platform::Autopilot>>();
    runner.actions().add(
        "autopilot",
        {1, 2, "autopilot on|off|lane METRES",
         [](const std::vector<std::string>& a) {
             double metres;
             if (a[0] == "lane")
                 return a.size() == 2 && parseNumber(a[1], metres) &&
                                std::abs(metres) <= platform::Autopilot::kWidestLane
                            ? ""
                            : fmt::format("lane takes a number of metres from -{0} to {0}",
                                          platform::Autopilot::kWidestLane);
             if (a.size() != 1) return std::string("only lane takes a value");
             return a[0] == "on" || a[0] == "off" ? "" : std::string("say on, off or lane METRES");
         },
         [made](ScriptContext& ctx, const std::vector<std::string>& a) {
             platform::Engine& engine = ctx.runtime.engine();
             const bool on = a[0] != "off";
             // Switched on it takes the player's car; switched off it hands it back.
             platform::Autopilot& pilot = autopilotOf(engine, *made);
             // "lane" drives a fixed lane through the hazards instead of around them.
             pilot.keepLane = a[0] == "lane";
             if (pilot.keepLane) {
                 double metres = 0;
                 parseNumber(a[1], metres);
                 pilot.laneOffset = static_cast<float>(metres);
             }
             pilot.setEnabled(on);
             engine.trace().emit(
                 "autopilot",
                 {{"value", on}, {"lane", pilot.keepLane ? nlohmann::json(pilot.laneOffset) : nlohmann::json()}});
             return std::string();
         }});
}

}  // namespace app
