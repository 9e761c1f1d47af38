#pragma once
namespace app {
class ScriptHost;
// Script actions on the run's wall clock: `wallclock set TICKS`, `wallclock advance SECONDS`.
void addClockActions(ScriptHost& host);
}  // namespace app
