#pragma once
namespace app {
class HeadlessRunner;
// Script actions of the game's own: the autopilot.
void addGameActions(HeadlessRunner& runner);
}  // namespace app
