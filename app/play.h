#pragma once
// The windowed game: the same runtime as the headless run, in a window, paced by
// real time, drawn by the GL renderer, fed by the player's devices.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace platform {
class AudioOutput;
class Log;
}  // namespace platform

namespace app {

class ScriptHost;

struct PlayOptions {
    std::string scene;  // empty: the start-up scene
    int level = 0;      // above 0: "currentlevel" is set to it before the first scene
    std::filesystem::path prefsDir;
    std::filesystem::path script;      // timed actions, as headless runs take them
    std::filesystem::path trace;       // the run's trace, as headless runs write it
    std::filesystem::path screenshot;  // write one picture and quit
    double screenshotAt = 0;           // unscaled seconds into the run
    int benchFrames = 0;               // draw this many frames unpaced and print figures
    // The 3D scene's resolution as a fraction of the window's; 0 adapts to the machine
    // (full for screenshots and benchmarks).
    double renderScale = 0;
    // Samples per pixel on the 3D scene's edges; 1 turns smoothing off, 0 leaves the way
    // to the renderer (platform::GlRendererSetup::kRendererChoosesSmoothing).
    int antialias = 0;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // A run file to watch: the gameplay scene re-drives it, in a store of its own in
    // memory (the player's progress is not touched).
    std::filesystem::path replay;
};

// Returns the process exit code (app/exit_codes.h): 2 for bad options, script or run file, 3
// when no window or GL context can be had, 7 when script lines could not be done.
// `host` plays `options.script` when one is given.
int runPlay(const PlayOptions& options, std::ostream& out, std::ostream& err, ScriptHost* host = nullptr);

// Where the windowed game's sound goes.
std::unique_ptr<platform::AudioOutput> chooseAudioOutput(const PlayOptions& options, const platform::Log& log);

}  // namespace app
