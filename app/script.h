#pragma once
// Scenario scripts for headless runs: one action a line, '#' starts a comment,
//   at SECONDS ACTION ARGS...
// with SECONDS of unscaled run time. The whole script is checked before the run
// starts, so a bad line stops the run before anything is stored.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace app {

struct ScriptLine {
    int line = 0;
    double at = 0;
    std::string action;
    std::vector<std::string> args;
};

class Runtime;

// What an action needs while it runs.
struct ScriptContext {
    Runtime& runtime;
    // Frames still to run before a queued step happens (press lifts the finger).
    std::function<void(int frames, std::function<void()>)> later;
    // A step due once `seconds` of unscaled time have passed, and at least one frame.
    std::function<void(double seconds, std::function<void()>)> laterSeconds;
    // A step run right after the next frame is drawn (a screenshot).
    std::function<void(std::function<void()>)> afterDraw;
    // Reports what went wrong in a queued step, as an `error` event of its line.
    std::function<void(const std::string&)> fail;
    bool quit = false;
};

struct ScriptAction {
    std::size_t minArgs = 0;
    std::size_t maxArgs = 0;
    std::string usage;
    // Checks the arguments before the run; returns what is wrong, or empty.
    std::function<std::string(const std::vector<std::string>&)> check;
    // Does the action; returns what went wrong, or empty.
    std::function<std::string(ScriptContext&, const std::vector<std::string>&)> run;
};

class ScriptActions {
public:
    ScriptActions();  // the engine's own actions
    void add(const std::string& name, ScriptAction action) { actions_[name] = std::move(action); }
    const ScriptAction* find(const std::string& name) const {
        auto it = actions_.find(name);
        return it == actions_.end() ? nullptr : &it->second;
    }

    const std::map<std::string, ScriptAction>& all() const { return actions_; }

private:
    std::map<std::string, ScriptAction> actions_;
};

// Parses and checks a script. On failure returns false with `error` naming the file,
// the line and what is wrong.
bool parseScript(const std::string& text, const std::string& file, const ScriptActions& actions,
                 std::vector<ScriptLine>& out, std::string& error);

// Splits a line into words: blanks separate them, '#' starts a comment, and "double
// quotes" hold a text with blanks or '#' (\" and \\ inside stand for " and \).
// False with `error` set when a quote is left open.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error);

// Number helpers shared by actions.
bool parseNumber(const std::string& text, double& out);
bool parseInt(const std::string& text, int& out);

}  // namespace app
