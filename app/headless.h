#pragma once
// The headless run: the same scenes, components and clock with no window, at a fixed
// frame rate, driven by a script, writing a JSON-lines trace.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/script.h"

namespace app {

class Runtime;

struct HeadlessOptions {
    std::string scene;  // empty: the start-up scene
    std::filesystem::path prefsDir;
    std::filesystem::path script;
    double seconds = -1;  // negative: until the script quits
    double fps = 60;
    std::filesystem::path trace;    // empty: standard output
    std::filesystem::path content;  // empty: the game's own content folder
};

class HeadlessRunner {
public:
    HeadlessRunner();

    // Actions beyond the engine's own (the car, the autopilot) are added here.
    ScriptActions& actions() { return actions_; }
    // Called after every frame, to add per-frame trace events.
    void onEveryFrame(std::function<void(Runtime&)> hook) { frameHooks_.push_back(std::move(hook)); }
    // Called once the runtime exists, before the first frame.
    void onStart(std::function<void(Runtime&)> hook) { startHooks_.push_back(std::move(hook)); }

    // Returns the process exit code; messages for the player go to `err`.
    int run(const HeadlessOptions& options, std::ostream& err);

private:
    ScriptActions actions_;
    std::vector<std::function<void(Runtime&)>> frameHooks_;
    std::vector<std::function<void(Runtime&)>> startHooks_;
};

}  // namespace app
