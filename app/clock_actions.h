#pragma once
namespace app {
class HeadlessRunner;
// Script actions on the run's wall clock: `wallclock set TICKS`, `wallclock advance SECONDS`.
void addClockActions(HeadlessRunner& runner);
}  // namespace app
