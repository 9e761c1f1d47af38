/*
 * Holds one script and plays it in step with the frames of a runtime. A load replaces the script,
 * begin ties the host to a runtime, and beforeFrame and afterFrame then wrap each frame until end
 * lets the runtime go. Actions act at once or queue steps through the context, which land in
 * steps_ or afterDraw_. line_ and action_ name the line at work and are copied into its steps, so
 * a late failure is still reported under the line that caused it.
 */
#include "app/script_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/text.h"

namespace app {

ScriptHost::ScriptHost() = default;
ScriptHost::~ScriptHost() = default;

bool ScriptHost::loadScript(const std::filesystem::path& file, std::string& error) {
    std::string text, why;
    switch (platform::readFileGuarded(file, platform::FileLimits::kScript, text, why)) {
        case platform::FileRead::Read:
            return loadScriptText(text, file.string(), error);
        case platform::FileRead::Missing:
            error =
                fmt::format("cannot read the script {}: there is no such file", platform::printableText(file.string()));
            return false;
        case platform::FileRead::Refused:
            break;
    }
    error = fmt::format("cannot read the script {}: {}", platform::printableText(file.string()), why);
    return false;
}

std::string checkSceneName(const std::filesystem::path& content, const std::string& name) {
    if (name.empty()) return "no scene is named";
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
        return "a scene is named without folders";
    const auto file = content / "scenes" / (name + ".json");
    std::error_code ec;
    // This overload does not throw: a path that cannot be examined gets a status both tests below
    // turn down, so it is reported as a missing scene file.
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_regular_file(status)) return {};
    if (std::filesystem::exists(status))
        return fmt::format("the scene file {} is not a file", platform::printableText(file.string()));
    return fmt::format("there is no scene file {}", platform::printableText(file.string()));
}

bool ScriptHost::checkLoads(const std::filesystem::path& content, std::string& error) const {
    for (const ScriptLine& line : script_) {
        if (line.action != "load") continue;
        if (std::string problem = checkSceneName(content, line.args[0]); !problem.empty()) {
            error = fmt::format("{}:{}: load {}: {}", scriptFile_, line.line, platform::printableText(line.args[0]),
                                problem);
            return false;
        }
    }
    return true;
}

bool ScriptHost::loadScriptText(const std::string& text, const std::string& file, std::string& error) {
    // The old script goes first, so a text that fails to parse cannot leave it to be played.
    script_.clear();
    scriptFile_ = file;
    return parseScript(text, file, actions_, script_, error);
}

bool ScriptHost::scriptQuits() const {
    return std::any_of(script_.begin(), script_.end(), [](const ScriptLine& l) { return l.action == "quit"; });
}

void ScriptHost::report(int line, const std::string& action, const std::string& problem) {
    ++problems_;
    runtime_->engine().trace().emit("error", {{"line", line}, {"action", action}, {"message", problem}});
    if (problemHook_) problemHook_(fmt::format("line {}: {}: {}", line, action, problem));
}

void ScriptHost::begin(Runtime& runtime) {
    runtime_ = &runtime;
    problems_ = 0;
    next_ = 0;
    steps_.clear();
    afterDraw_.clear();
    ctx_ = std::make_unique<ScriptContext>(ScriptContext{runtime});
    // Counted down once per beforeFrame: a step queued by a line before frame 10 with 3 frames
    // runs before frame 13. The due time of 0 leaves only the count to decide.
    ctx_->later = [this](int frames, std::function<void()> fn) {
        steps_.push_back({std::max(1, frames), 0, line_, action_, std::move(fn)});
    };
    // now_ is the time given to the latest beforeFrame, so 0.5 seconds asked for at 2.0 falls due
    // at 2.5.
    ctx_->laterSeconds = [this](double seconds, std::function<void()> fn) {
        steps_.push_back({1, now_ + seconds, line_, action_, std::move(fn)});
    };
    ctx_->afterDraw = [this](std::function<void()> fn) { afterDraw_.push_back({0, 0, line_, action_, std::move(fn)}); };
    ctx_->fail = [this](const std::string& problem) { report(line_, action_, problem); };
    for (auto& hook : startHooks_) hook(runtime);
}

bool ScriptHost::beforeFrame(double now) {
    now_ = now;
    // The queue is taken out before it is walked, so a step that queues another puts it in the new
    // steps_, to wait for a later frame, instead of changing the list under the loop.
    auto due = std::move(steps_);
    steps_.clear();
    for (auto& step : due) {
        // The small margin keeps rounding in the clock from making a step one frame late.
        if (--step.frames <= 0 && now + 1e-9 >= step.due) {
            line_ = step.line;
            action_ = step.action;
            step.fn();
        } else {
            steps_.push_back(std::move(step));
        }
    }
    // Actions of this moment happen before the frame, so "at 0" writes are there
    // before the first scene loads.
    while (next_ < script_.size() && script_[next_].at <= now + 1e-9) {
        const ScriptLine& line = script_[next_++];
        line_ = line.line;
        action_ = line.action;
        const std::string problem = actions_.find(line.action)->run(*ctx_, line.args);
        if (!problem.empty()) report(line.line, line.action, problem);
        // Lines after the quit are left undone, even those due at the same moment.
        if (ctx_->quit) return true;
    }
    return ctx_->quit;
}

void ScriptHost::afterFrame() {
    auto drawn = std::move(afterDraw_);
    afterDraw_.clear();
    for (auto& step : drawn) {
        line_ = step.line;
        action_ = step.action;
        step.fn();
    }
    for (auto& hook : frameHooks_) hook(*runtime_);
}

void ScriptHost::end() {
    // The context holds a reference to the runtime, so end must come before the runtime is
    // destroyed.
    ctx_.reset();
    runtime_ = nullptr;
}

}  // namespace app
