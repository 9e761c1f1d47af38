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
    if (!options.script.empty()) {
        std::string error;
        if (!loadScript(options.script, error)) {
            err << "stuntrun: " << error << "\n";
            return 2;
        }
    }
    if (options.seconds < 0 && !scriptQuits()) {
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

    begin(runtime);
    const double dt = 1.0 / options.fps;
    const long long lastFrame =
        options.seconds >= 0 ? static_cast<long long>(std::llround(options.seconds * options.fps)) : -1;
    bool sceneRequested = false;
    for (long long frame = 0; lastFrame < 0 || frame < lastFrame; ++frame) {
        if (beforeFrame(static_cast<double>(frame) * dt)) {
            engine.quit();
            break;
        }
        if (!sceneRequested) {
            engine.scenes().load(options.scene.empty() ? kStartupScene : options.scene);
            sceneRequested = true;
        }
        engine.tick(dt);
        afterFrame();
        if (engine.quitRequested()) break;
    }
    if (!engine.quitRequested()) runtime.prefs().flush("close");
    engine.trace().emit("end", {{"prefs", storeAsJson(runtime.prefs())}});
    traceOut->flush();
    end();
    return 0;
}

}  // namespace app
