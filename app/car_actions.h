#pragma once
// The car in headless scripts: `car engine` (the ignition toggle), `car select K` (which
// of the garage's eight cars the body is built from), `input throttle|brake|steer|
// handbrake|boost VALUE` (held until changed), and a `car` trace event every N frames
// with the speed, gear, position, nitro, engine state and body damage of the car tagged
// "Player".
namespace app {

class ScriptHost;

// `traceEvery` 0 adds the actions without the trace.
void addCarActions(ScriptHost& runner, int traceEvery);

}  // namespace app
