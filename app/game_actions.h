#pragma once
namespace app {
class ScriptHost;
// Script actions of the game's own: the autopilot.
void addGameActions(ScriptHost& runner);
}  // namespace app
