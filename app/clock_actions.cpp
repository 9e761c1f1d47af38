/*
 * Registers the wallclock script action, which sets the run's WallClock service to a tick count or
 * moves it by a number of seconds, then traces the new reading.
 */
#include "app/clock_actions.h"

#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "app/script_host.h"
#include "platform/core/engine.h"
#include "platform/core/wall_clock.h"

namespace app {

void addClockActions(ScriptHost& host) {
    host.actions().add("wallclock",
                       {2, 2, "wallclock set TICKS|advance SECONDS",
                        [](const std::vector<std::string>& a) {
                            // Accepts set only with a word parseTicks can read; the run step below
                            // dereferences the same parse without testing it.
                            if (a[0] == "set")
                                return platform::parseTicks(a[1])
                                           ? std::string()
                                           : std::string("TICKS must be a count of 100 ns ticks in digits");
                            double seconds;
                            if (a[0] == "advance")
                                return parseNumber(a[1], seconds) ? std::string() : "SECONDS must be a number";
                            return std::string("say set or advance");
                        },
                        [](ScriptContext& ctx, const std::vector<std::string>& a) {
                            platform::Engine& engine = ctx.runtime.engine();
                            auto& clock = engine.services().get<platform::WallClock>();
                            if (a[0] == "set") {
                                clock.set(*platform::parseTicks(a[1]));
                            } else {
                                // Only set and advance pass the check, so this branch is advance
                                // and its number has already been parsed once.
                                double seconds = 0;
                                parseNumber(a[1], seconds);
                                clock.advance(seconds);
                            }
                            // For both words the trace carries the clock's reading in ticks, also
                            // when the script gave seconds.
                            engine.trace().emit("wallclock", {{"ticks", clock.now()}});
                            return std::string();
                        }});
}

}  // namespace app
