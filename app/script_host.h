#pragma once
// Plays a checked script against a runtime, frame by frame. The headless runner and
// the window share it, so a script does the same in both; only the clock differs
// (fixed frames headless, real time in the window).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/script.h"

namespace app {

class Runtime;

// What is wrong with asking for scene `name` in `content` (no file, a folder in the
// name), or empty when its file is there.
std::string checkSceneName(const std::filesystem::path& content, const std::string& name);

class ScriptHost {
public:
    ScriptHost();
    virtual ~ScriptHost();

    // Actions beyond the engine's own (the car, the autopilot) are added here.
    ScriptActions& actions() { return actions_; }
    // Called after every frame, to add per-frame trace events.
    void onEveryFrame(std::function<void(Runtime&)> hook) { frameHooks_.push_back(std::move(hook)); }
    // Called once the runtime exists, before the first frame.
    void onStart(std::function<void(Runtime&)> hook) { startHooks_.push_back(std::move(hook)); }

    // Where a line that could not be done is told besides the trace (the window has none).
    void onProblem(std::function<void(const std::string&)> hook) { problemHook_ = std::move(hook); }

    // Reads and checks a script file; false with `error` naming the file and line.
    bool loadScript(const std::filesystem::path& file, std::string& error);
    // Checks script text, for tests and fuzzing.
    bool loadScriptText(const std::string& text, const std::string& file, std::string& error);
    // Every `load` of the script names a scene file of `content`; false with `error`
    // naming the line.
    bool checkLoads(const std::filesystem::path& content, std::string& error) const;
    const std::vector<ScriptLine>& script() const { return script_; }
    // How many lines could not be done so far.
    int problems() const { return problems_; }
    bool scriptQuits() const;

    // Starts playing against `runtime`.
    void begin(Runtime& runtime);
    // Runs the queued steps and the lines due at `now` (unscaled seconds), before the
    // frame; true when the script asks to quit.
    bool beforeFrame(double now);
    // After the frame is drawn: screenshots, then the per-frame hooks.
    void afterFrame();
    void end();

private:
    struct Step {
        int frames = 0;
        double due = 0;
        int line = 0;
        std::string action;
        std::function<void()> fn;
    };
    void report(int line, const std::string& action, const std::string& problem);

    ScriptActions actions_;
    std::vector<std::function<void(Runtime&)>> frameHooks_;
    std::vector<std::function<void(Runtime&)>> startHooks_;
    std::function<void(const std::string&)> problemHook_;
    std::vector<ScriptLine> script_;
    std::string scriptFile_;
    int problems_ = 0;
    Runtime* runtime_ = nullptr;
    std::unique_ptr<ScriptContext> ctx_;
    std::vector<Step> steps_;
    std::vector<Step> afterDraw_;
    std::size_t next_ = 0;
    double now_ = 0;
    int line_ = 0;
    std::string action_;
};

}  // namespace app
