#pragma once
// The script's new player: `novice SEED` hands the player's car to a NoviceDriver whose
// mistakes come from SEED, `novice off` hands it back. While it drives, the trace tells
// what hurt the car (`novice` events: `what` "hit", `by` the trap kind, "truck" or
// "road", and the `health` left) and when the car fell off the road ("fell").
namespace app {

class ScriptHost;

void addNoviceActions(ScriptHost& runner);

}  // namespace app
