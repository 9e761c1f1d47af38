#pragma once
// The headless run: the same scenes, components and clock with no window, at a fixed
// frame rate, driven by a script, writing a JSON-lines trace.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/script_host.h"

namespace app {

class Runtime;

// Below 3 frames a second a frame would last longer than the clock lets one frame
// count, and script time would drift from trace time.
inline constexpr double kLowestFps = 3;
inline constexpr double kHighestFps = 1000;

struct HeadlessOptions {
    std::string scene;               // empty: the start-up scene
    std::filesystem::path prefsDir;  // empty: a fresh temporary store, removed at the end
    std::filesystem::path script;
    double seconds = -1;  // negative: until the script quits
    double fps = 60;
    std::filesystem::path trace;    // empty: standard output
    std::filesystem::path content;  // empty: the game's own content folder
};

class HeadlessRunner : public ScriptHost {
public:
    HeadlessRunner();

    // Returns the process exit code (app/exit_codes.h); messages for the player go to `err`.
    int run(const HeadlessOptions& options, std::ostream& err);
};

}  // namespace app
