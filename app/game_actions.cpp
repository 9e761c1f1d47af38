#include "app/game_actions.h"

#include "app/headless.h"
#include "app/runtime.h"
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

void addGameActions(HeadlessRunner& runner) {
    runner.actions().add(
        "autopilot",
        {1, 1, "autopilot on|off",
         [](const std::vector<std::string>& a) { return a[0] == "on" || a[0] == "off" ? "" : std::string("say on or off"); },
         [](ScriptContext& ctx, const std::vector<std::string>& a) {
             platform::Engine& engine = ctx.runtime.engine();
             const bool on = a[0] == "on";
             // The player's controls would fight the autopilot for the same inputs.
             for (platform::Component* c : engine.components())
                 if (auto* feeder = dynamic_cast<platform::VehicleInputFeeder*>(c)) feeder->setEnabled(!on);
             autopilotOf(engine).setEnabled(on);
             engine.trace().emit("autopilot", {{"value", on}});
             return std::string();
         }});
}

}  // namespace app
