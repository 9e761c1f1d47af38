#include "app/game_actions.h"

#include <fmt/format.h>

#include <cmath>

#include "app/runtime.h"
#include "app/script_host.h"
#include "platform/core/engine.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/input_feeder.h"

namespace app {

namespace {
// The scene's autopilot, made on the first request when the scene has none.
platform::Autopilot& autopilotOf(platform::Engine& engine) {
    for (platform::Component* c : engine.components())
        if (auto* a = dynamic_cast<platform::Autopilot*>(c)) return *a;
    return engine.createObject("Autopilot").addComponent<platform::Autopilot>();
}
}  // namespace

void addGameActions(ScriptHost& runner) {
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
         [](ScriptContext& ctx, const std::vector<std::string>& a) {
             platform::Engine& engine = ctx.runtime.engine();
             const bool on = a[0] != "off";
             // The player's controls would fight the autopilot for the same inputs.
             platform::VehicleInputFeeder::setAllEnabled(engine, !on);
             platform::Autopilot& pilot = autopilotOf(engine);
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
