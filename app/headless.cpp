/*
 * Plays the game at a fixed time step with no window. run() turns down bad options before it
 * builds anything, then makes a Runtime whose trace lines pass through a sink that writes them and
 * remembers failed saves. Each frame gives the inherited script host a turn before and after the
 * engine's tick. The script must be loaded before begin(), and end() comes after the last trace
 * line. One exit code is chosen at the close, with a broken trace ahead of a failed start, a
 * failed save and script errors.
 */
#include "app/headless.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/exit_codes.h"
#include "app/output_guard.h"
#include "app/runtime.h"
#include "platform/core/text.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/null_renderer.h"

namespace app {

HeadlessRunner::HeadlessRunner() = default;

namespace {
nlohmann::json storeAsJson(const platform::PrefsStore& prefs) {
    nlohmann::json all = nlohmann::json::object();
    // The init capture copies the key into an ordinary variable, because C++17 lets no lambda
    // capture a structured binding.
    for (auto& [key, value] : prefs.values()) std::visit([&, k = key](const auto& v) { all[k] = v; }, value);
    return all;
}
}  // namespace

namespace {

// A store of its own for a run given no --prefs, so a test run never touches the
// player's progress or analytics log.
class TemporaryStore {
public:
    TemporaryStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "stuntrun-run-XXXXXX").string();
        // mkdtemp writes the real name over the X's in the buffer. On failure dir_ stays empty,
        // which is how run() can tell.
        if (::mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~TemporaryStore() {
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

bool isStoreFailure(const nlohmann::json& line) {
    // Every save the store cannot make is logged as an error beginning so.
    if (line.value("event", "") != "log" || line.value("level", "") != "error") return false;
    const auto* message = line.find("message") != line.end() ? &line["message"] : nullptr;
    return message && message->is_string() && message->get<std::string>().starts_with("preferences not saved");
}

}  // namespace

int HeadlessRunner::run(const HeadlessOptions& options, std::ostream& err) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(options.fps >= kLowestFps && options.fps <= kHighestFps)) {
        err << fmt::format("stuntrun: --fps must be a number of frames per second from {} to {}, not {}\n", kLowestFps,
                           kHighestFps, options.fps);
        return kExitUsage;
    }
    // A finite negative number passes, as it means no time limit. The upper bound keeps the frame
    // count, at most 1e12, well inside a long long.
    if (std::isnan(options.seconds) || std::isinf(options.seconds) || options.seconds > 1e9) {
        err << fmt::format("stuntrun: --seconds must be a number of seconds, not {}\n", options.seconds);
        return kExitUsage;
    }
    const std::filesystem::path content =
        options.content.empty() ? std::filesystem::path(STUNT_CONTENT_DIR) : options.content;
    if (!options.script.empty()) {
        std::string error;
        if (!loadScript(options.script, error) || !checkLoads(content, error)) {
            err << "stuntrun: " << error << "\n";
            return kExitUsage;
        }
    }
    if (options.seconds < 0 && !scriptQuits()) {
        err << "stuntrun: the run would never end: give --seconds N, or end the script with a quit action\n";
        return kExitUsage;
    }

    // Declared before the runtime, so it is destroyed after it: the folder is still there while
    // the runtime shuts down.
    std::optional<TemporaryStore> temporary;
    if (options.prefsDir.empty()) {
        temporary.emplace();
        if (temporary->dir().empty()) {
            err << "stuntrun: cannot make a temporary folder for the preferences; give --prefs DIR\n";
            return kExitStore;
        }
    }
    const std::filesystem::path prefsDir = temporary ? temporary->dir() : options.prefsDir;
    // Must come before the trace is opened, since opening it empties a file that already exists.
    if (const std::string refusal = traceRefusal(options.trace, prefsDir); !refusal.empty()) {
        err << "stuntrun: " << refusal << "\n";
        return kExitUsage;
    }

    std::ofstream traceFile;
    std::ostream* traceOut = &std::cout;
    if (!options.trace.empty()) {
        traceFile.open(options.trace, std::ios::binary);
        if (!traceFile) {
            err << fmt::format("stuntrun: cannot write the trace {}\n",
                               platform::printableText(options.trace.string()));
            return kExitTrace;
        }
        traceOut = &traceFile;
    }

    RuntimeOptions ro;
    ro.contentDir = content;
    ro.prefsDir = prefsDir;
    // The sink holds references to this flag and to the writer, so both must outlive the runtime.
    bool storeFailed = false;
    TraceWriter writer(*traceOut);
    ro.traceSink = [&writer, &storeFailed](const nlohmann::json& line) {
        storeFailed |= isStoreFailure(line);
        writer.write(line);
    };
    Runtime runtime(ro);
    platform::Engine& engine = runtime.engine();

    begin(runtime);
    const double dt = 1.0 / options.fps;
    // Rounded, not cut: 0.29 s at 100 fps multiplies to just under 29 and must still give 29
    // frames. Zero seconds gives no frames, so no scene is even asked for; -1 stands for no limit.
    const long long lastFrame =
        options.seconds >= 0 ? static_cast<long long>(std::llround(options.seconds * options.fps)) : -1;
    // Kept to compare addresses: if this is still the active scene after the first tick, the first
    // load failed.
    const platform::Scene* empty = &engine.activeScene();
    bool startFailed = false;
    for (long long frame = 0; lastFrame < 0 || frame < lastFrame; ++frame) {
        // The first scene is asked for before the script's first moment, so an "at 0
        // load" is the later request and wins; either loads after the frame, when the
        // "at 0" writes are there.
        if (frame == 0) engine.scenes().load(options.scene.empty() ? kStartupScene : options.scene);
        // Time is multiplied out from the frame number, so rounding errors do not add up: frame 90
        // at 60 fps is 1.5 s. When the script quits here, this frame is not ticked.
        if (beforeFrame(static_cast<double>(frame) * dt)) {
            engine.quit();
            break;
        }
        engine.tick(dt);
        afterFrame();
        if (frame == 0 && &engine.activeScene() == empty) {
            startFailed = true;
            break;
        }
        if (engine.quitRequested()) break;
    }
    // Runs that used up their frames or failed to start had no quit request, so they flush here,
    // while the sink can still catch a save error.
    if (!engine.quitRequested()) runtime.prefs().flush("close");
    engine.trace().emit("end", {{"prefs", storeAsJson(runtime.prefs())}});
    // Buffered output may fail only when flushed, so this comes before the stream is tested.
    traceOut->flush();
    end();
    if (!*traceOut) {
        err << fmt::format(
            "stuntrun: the trace could not be written to {}\n",
            options.trace.empty() ? std::string("standard output") : platform::printableText(options.trace.string()));
        return kExitTrace;
    }
    if (startFailed) {
        err << "stuntrun: the first scene could not be loaded (the trace's log events say why)\n";
        return kExitStartScene;
    }
    if (storeFailed) {
        err << "stuntrun: the preferences could not be saved (the trace's log events say why)\n";
        return kExitStore;
    }
    if (problems() > 0) {
        err << fmt::format("stuntrun: {} script line(s) could not be done (the trace's error events)\n", problems());
        return kExitScriptErrors;
    }
    return kExitOk;
}

}  // namespace app
