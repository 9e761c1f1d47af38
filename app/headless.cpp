#include "app/headless.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/runtime.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/null_renderer.h"

namespace app {

HeadlessRunner::HeadlessRunner() = default;

namespace {
nlohmann::json storeAsJson(const platform::PrefsStore& prefs) {
    nlohmann::json all = nlohmann::json::object();
    for (auto& [key, value] : prefs.values()) std::visit([&, k = key](const auto& v) { all[k] = v; }, value);
    return all;
}
}  // namespace

int HeadlessRunner::run(const HeadlessOptions& options, std::ostream& err) {
    if (!(options.fps > 0) || !std::isfinite(options.fps) || options.fps > 10000) {
        err << fmt::format("stuntrun: --fps must be a number of frames per second above 0, not {}\n", options.fps);
        return 2;
    }
    std::vector<ScriptLine> script;
    if (!options.script.empty()) {
        std::ifstream in(options.script);
        if (!in) {
            err << fmt::format("stuntrun: cannot read the script {}\n", options.script.string());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!parseScript(text.str(), options.script.string(), actions_, script, error)) {
            err << "stuntrun: " << error << "\n";
            return 2;
        }
    }
    const bool scriptQuits = std::any_of(script.begin(), script.end(), [](auto& l) { return l.action == "quit"; });
    if (options.seconds < 0 && !scriptQuits) {
        err << "stuntrun: the run would never end: give --seconds N, or end the script with a quit action\n";
        return 2;
    }

    std::ofstream traceFile;
    std::ostream* traceOut = &std::cout;
    if (!options.trace.empty()) {
        traceFile.open(options.trace);
        if (!traceFile) {
            err << fmt::format("stuntrun: cannot write the trace {}\n", options.trace.string());
            return 2;
        }
        traceOut = &traceFile;
    }

    RuntimeOptions ro;
    if (!options.content.empty()) ro.contentDir = options.content;
    ro.prefsDir = options.prefsDir.empty() ? defaultPrefsDir() : options.prefsDir;
    ro.traceSink = [traceOut](const nlohmann::json& line) { *traceOut << line.dump() << '\n'; };
    Runtime runtime(ro);
    platform::Engine& engine = runtime.engine();
    // The window's renderer has a twin that draws nothing, so both runs have the same systems.
    engine.addSystem(std::make_unique<platform::NullRenderer>());

    struct Deferred {
        int frames;
        std::function<void()> fn;
    };
    std::vector<Deferred> deferred;
    ScriptContext ctx{runtime, [&](int frames, std::function<void()> fn) {
                          deferred.push_back({frames, std::move(fn)});
                      }};

    for (auto& hook : startHooks_) hook(runtime);

    const double dt = 1.0 / options.fps;
    const long long lastFrame =
        options.seconds >= 0 ? static_cast<long long>(std::llround(options.seconds * options.fps)) : -1;
    std::size_t next = 0;
    bool sceneRequested = false;
    for (long long frame = 0; lastFrame < 0 || frame < lastFrame; ++frame) {
        const double now = static_cast<double>(frame) * dt;
        auto due = std::move(deferred);
        deferred.clear();
        for (auto& d : due) {
            if (--d.frames <= 0)
                d.fn();
            else
                deferred.push_back(std::move(d));
        }
        // Actions of this moment happen before the frame, so "at 0" writes are there
        // before the first scene loads.
        while (next < script.size() && script[next].at <= now + 1e-9) {
            const ScriptLine& line = script[next++];
            const std::string problem = actions_.find(line.action)->run(ctx, line.args);
            if (!problem.empty())
                engine.trace().emit("error", {{"line", line.line}, {"action", line.action}, {"message", problem}});
            if (ctx.quit) break;
        }
        if (ctx.quit) {
            engine.quit();
            break;
        }
        if (!sceneRequested) {
            engine.scenes().load(options.scene.empty() ? kStartupScene : options.scene);
            sceneRequested = true;
        }
        engine.tick(dt);
        for (auto& hook : frameHooks_) hook(runtime);
        if (engine.quitRequested()) break;
    }
    if (!engine.quitRequested()) runtime.prefs().flush("close");
    engine.trace().emit("end", {{"prefs", storeAsJson(runtime.prefs())}});
    traceOut->flush();
    return 0;
}

}  // namespace app
