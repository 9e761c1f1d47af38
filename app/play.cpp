#include "app/play.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "app/exit_codes.h"
#include "app/output_guard.h"
#include "app/portrait_hint.h"
#include "app/runtime.h"
#include "app/script_host.h"
#include "app/url_opener.h"
#include "app/verify_run.h"
#include "app/window.h"
#include "builder/pictures.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/ad_overlay_view.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/openal_output.h"
#include "platform/audio/sound_player.h"
#include "platform/core/text.h"
#include "platform/core/wall_clock.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/screenshot.h"
#include "runs/run_timeline.h"
#include "state/keys.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// A stall (loading, a dragged window) counts as this much game time at most.
constexpr float kMaximumFrameDelta = 0.1f;
// The platform's default frame rate when the game asks for none (-1).
constexpr int kDefaultFrameRate = 60;
// How many of a replay's frozen frames one drawn frame passes.
constexpr int kFrozenFramesAtOnce = 600;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(
        std::clamp(p * static_cast<double>(v.size() - 1) + 0.5, 0.0, static_cast<double>(v.size() - 1)));
    return v[i];
}

bool saveScreenshot(platform::Renderer& renderer, const std::filesystem::path& file, const platform::Log& log,
                    std::ostream& err) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (!renderer.capture(rgba, w, h) || !platform::writePng(file, rgba, w, h, error)) {
        err << fmt::format("stuntrun: no screenshot: {}\n", error.empty() ? "nothing drawn yet" : error);
        return false;
    }
    log.info("screenshot {}", file.string());
    return true;
}

// Draws the 3D scene smaller while frames run over their budget, and sharp again once
// there is room; the UI is always drawn at the window's size.
class DynamicResolution {
public:
    void frameDone(double frameSeconds, double budget, platform::GlRenderer& renderer) {
        total_ += frameSeconds;
        if (++frames_ < kWindow) return;
        const double mean = total_ / frames_;
        frames_ = 0;
        total_ = 0;
        const float scale = renderer.sceneScale();
        // Smooth edges go first when the frame is late (on a software renderer samples
        // cost about as much as the scene itself), then resolution down to the floor; they
        // come back in the same order reversed, smooth edges only with plenty of time to spare.
        if (!asked_) {
            asked_ = true;
            wanted_ = renderer.smoothing();
        }
        if (mean > budget * 0.95) {
            if (renderer.smoothing())
                renderer.setSmoothing(false);
            else if (scale > kLowest)
                renderer.setSceneScale(std::max(kLowest, scale - 0.1f));
        } else if (mean < budget * 0.6 && scale < 1) {
            renderer.setSceneScale(std::min(1.0f, scale + 0.1f));
        } else if (mean < budget * 0.35 && scale >= 1 && wanted_ && !renderer.smoothing()) {
            renderer.setSmoothing(true);
        }
    }

private:
    static constexpr int kWindow = 30;
    // Below three quarters of the window the course turns visibly blocky; past that the
    // frame rate gives way instead of the picture.
    static constexpr float kLowest = 0.75f;
    int frames_ = 0;
    double total_ = 0;
    bool asked_ = false;
    bool wanted_ = false;  // whether smoothing was asked for, restored when there is time for it
};

// This very program, by its size and time of building: a rebuilt game never reads what
// an older one baked, whatever changed in it.
std::string programIdentity() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto size = std::filesystem::file_size(self, ec);
    if (ec) return {};
    const auto built = std::filesystem::last_write_time(self, ec);
    if (ec) return {};
    return fmt::format("{} {} {}", self.string(), size, built.time_since_epoch().count());
}

}  // namespace

std::unique_ptr<platform::AudioOutput> chooseAudioOutput(const PlayOptions& options, const platform::Log& log) {
    // A screenshot or a benchmark makes no sound; play opens the sound device when the
    // machine has one and goes on silently when it has none.
    const bool silent = !options.screenshot.empty() || options.benchFrames > 0;
    return platform::makeAudioOutput(silent, log);
}

int runPlay(const PlayOptions& options, std::ostream& out, std::ostream& err, ScriptHost* host) {
    if (!options.screenshot.empty() && options.screenshotAt < 0) {
        err << "stuntrun: --at must be a number of seconds from 0 up\n";
        return kExitUsage;
    }
    // The script is checked before the window opens or anything is stored.
    ScriptHost* script = host && !options.script.empty() ? host : nullptr;
    if (script) {
        std::string problem;
        if (!script->loadScript(options.script, problem) || !script->checkLoads(STUNT_CONTENT_DIR, problem)) {
            err << "stuntrun: " << problem << "\n";
            return kExitUsage;
        }
        script->onProblem([&err](const std::string& what) { err << "stuntrun: " << what << "\n"; });
    }
    // A run to watch is checked before the window opens too.
    runs::RunRecord watched;
    if (!options.replay.empty()) {
        std::string problem;
        if (!readRunFile(options.replay, watched, problem)) {
            err << "stuntrun: --replay " << problem << "\n";
            return kExitUsage;
        }
    }
    const std::string firstScene = !options.replay.empty() ? "_GamePlay"
                                   : options.scene.empty() ? kStartupScene
                                                           : options.scene;
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    wo.allowOffscreen = !options.screenshot.empty() || options.benchFrames > 0;
    // Where the renderer chooses the smoothing, a software driver (the edge filter) draws
    // the scene into the renderer's own target and never reads the window's depth, so
    // the window gets the smallest depth buffer: that driver keeps a window-sized one
    // in memory. Not none: llvmpipe then lays the UI on by another path that rounds a
    // few of its pixels differently. Samples asked for draw as ever, straight onto the
    // window with full depth.
    if (options.antialias == platform::GlRendererSetup::kRendererChoosesSmoothing) wo.depthBits = 16;
    std::string error;
    std::unique_ptr<Window> window = Window::open(wo, error);
    if (!window) {
        err << "stuntrun: " << error << "\n";
        return kExitNoWindow;
    }

    const bool bench = options.benchFrames > 0;
    // The runtime goes before the window: the renderer's GL objects need the context.
    RuntimeOptions ro;
    // A watched run keeps its store in memory.
    if (options.replay.empty()) ro.prefsDir = options.prefsDir.empty() ? defaultPrefsDir() : options.prefsDir;
    if (const std::string refusal = traceRefusal(options.trace, ro.prefsDir); !refusal.empty()) {
        err << "stuntrun: " << refusal << "\n";
        return kExitUsage;
    }
    std::ofstream traceFile;
    std::optional<TraceWriter> traceWriter;
    if (!options.trace.empty()) {
        traceFile.open(options.trace);
        if (!traceFile) {
            err << fmt::format("stuntrun: cannot write the trace {}\n", options.trace.string());
            return kExitTrace;
        }
        traceWriter.emplace(traceFile);
        ro.traceSink = [&traceWriter](const nlohmann::json& line) { traceWriter->write(line); };
    }
    // What shows the frame: the GL renderer, then the adverts and the hint to turn the
    // screen over it.
    platform::GlRenderer* drawn = nullptr;
    std::string rendererError;
    ro.presentation = [&](platform::Engine& engine) {
        std::vector<std::unique_ptr<platform::System>> shown;
        platform::GlRendererSetup setup;
        setup.pictures = builder::gamePictures();
        setup.log = &engine.log();
        setup.sceneScale = options.renderScale > 0 ? static_cast<float>(options.renderScale) : 1.0f;
        setup.antialiasSamples = options.antialias;
        // Without knowing which program baked a cache, none is used.
        if (std::string identity = programIdentity(); !identity.empty()) {
            setup.cacheDir = defaultCacheDir();
            setup.cacheSalt = std::move(identity);
        }
        std::unique_ptr<platform::GlRenderer> made = platform::GlRenderer::create(setup, rendererError);
        if (!made) return shown;
        drawn = made.get();
        shown.push_back(std::move(made));
        // In a window the player sees the adverts and closes them; the simulated player
        // that closes an interstitial by itself is only for headless runs.
        engine.services().get<platform::ads::AdNetwork>().config().interstitialCloseAfterSeconds = -1;
        shown.push_back(std::make_unique<platform::ads::AdOverlayView>(engine));
        shown.push_back(std::make_unique<PortraitHint>(engine));
        return shown;
    };
    auto runtime = std::make_unique<Runtime>(ro);
    if (!runtime->shown()) {
        err << "stuntrun: " << rendererError << "\n";
        return kExitNoWindow;
    }
    platform::GlRenderer& renderer = *drawn;
    renderer.setPresenter([&window] { window->swap(); });
    platform::Engine& engine = runtime->engine();
    // As the level screen would have chosen it.
    if (options.level > 0) runtime->prefs().setInt(state::kCurrentLevel, options.level);
    if (!options.replay.empty()) prepareReplay(*runtime, watched, false);
    engine.services().get<platform::SoundPlayer>().setOutput(chooseAudioOutput(options, engine.log()));
    engine.clock().setMaximumDelta(kMaximumFrameDelta);
    engine.services().get<platform::WallClock>().useSystemClock();
    engine.app().setScreenSize(window->width(), window->height());
    // A screenshot, a benchmark or a scripted run opens no browser.
    if (options.screenshot.empty() && !bench && !script)
        engine.app().setUrlOpener([&log = engine.log()](const std::string& url) {
            std::string why;
            if (openUrlInSystem(url, why)) return true;
            log.warn("could not open {}: {}", url, why);
            return false;
        });

    if (script) script->begin(*runtime);
    // Without a script the first scene is built at once; with one, after the script's
    // first moment, so "at 0" writes are there before it loads. Either way it is there
    // before the first frame, so the first frame drawn shows it.
    bool sceneRequested = false;
    if (!script) {
        engine.scenes().loadNow(firstScene);
        sceneRequested = true;
    }

    std::vector<double> frameTimes;
    if (bench) frameTimes.reserve(static_cast<std::size_t>(options.benchFrames));
    int exitCode = 0;
    // A screenshot or a benchmark shows the scene at the resolution asked for; play
    // trades sharpness for a steady frame rate on slow machines.
    const bool adaptive = !bench && options.screenshot.empty() && options.renderScale <= 0;
    DynamicResolution resolution;
    bool suspended = false;
    Clock::time_point last = Clock::now();
    Clock::time_point nextFrame = last;
    const Clock::time_point benchStart = last;
    const double benchStartCpu = threadCpuSeconds();
    bool shown = false;
    Clock::time_point firstFrameShown{};

    while (!engine.quitRequested()) {
        const WindowEvents events = window->poll(engine.services().get<platform::InputModel>());
        if (events.quit) {
            engine.quit();
            break;
        }
        if (events.suspended && !suspended) {
            suspended = true;
            engine.suspend();
        }
        if (events.resumed && suspended) {
            suspended = false;
            engine.resume();
        }
        if (window->minimized()) {
            // Nothing to see: wait for the player instead of burning the battery, and
            // do not count the time away as game time.
            window->waitEvent(100);
            last = Clock::now();
            nextFrame = last;
            continue;
        }
        engine.app().setScreenSize(window->width(), window->height());

        // The script runs in the clock's unscaled seconds, as the game counts them.
        if (script && script->beforeFrame(engine.clock().unscaledTime())) {
            engine.quit();
            break;
        }
        if (!sceneRequested) {
            engine.scenes().loadNow(firstScene);
            sceneRequested = true;
        }
        const Clock::time_point start = Clock::now();
        // A replay's frames last as long as the run's did, whatever the window's pace; a
        // stretch the run stood frozen through (a pause) passes at once, not in real time.
        engine.tick(runs::RunTimeline::nextFrameSeconds(engine).value_or(seconds(start - last)));
        for (int i = 0; i < kFrozenFramesAtOnce && engine.clock().timeScale() == 0; ++i) {
            const std::optional<double> frozen = runs::RunTimeline::nextFrameSeconds(engine);
            if (!frozen) break;
            engine.tick(*frozen);
        }
        last = start;
        if (script) script->afterFrame();

        if (events.screenshot) saveScreenshot(renderer, platform::timestampedScreenshotName(), engine.log(), err);
        if (!options.screenshot.empty() && engine.clock().unscaledTime() + 1e-9 >= options.screenshotAt) {
            exitCode = saveScreenshot(renderer, options.screenshot, engine.log(), err) ? kExitOk : kExitScreenshot;
            engine.quit();
        }
        // The window appears with the first frame of the scene on it. Later a frame is
        // left to be shown at the start of the next one's drawing, the next update run
        // while the driver finishes it, only when there is no time to wait for it
        // (unpaced, or late for the next frame); otherwise it is shown now, before the
        // wait.
        const int fps = engine.app().targetFrameRate() > 0 ? engine.app().targetFrameRate() : kDefaultFrameRate;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        const bool late = bench || Clock::now() >= nextFrame + period;
        if (!shown) window->show();
        if (!shown || !late) renderer.showFrame();
        if (!shown) {
            shown = true;
            firstFrameShown = Clock::now();
        }

        if (bench) {
            frameTimes.push_back(seconds(Clock::now() - start));
            if (static_cast<int>(frameTimes.size()) >= options.benchFrames) engine.quit();
            continue;
        }
        // Pace to the game's frame rate; a swap interval cannot be trusted to.
        if (adaptive) resolution.frameDone(seconds(Clock::now() - start), 1.0 / fps, renderer);
        nextFrame += period;
        const Clock::time_point now = Clock::now();
        if (nextFrame < now - period) nextFrame = now;  // fell behind: do not race to catch up
        if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
    }

    if (bench) {
        const double total = seconds(Clock::now() - benchStart);
        const auto ms = [](double s) { return s * 1000.0; };
        out << fmt::format("fps: {:.1f}\n", total > 0 ? static_cast<double>(frameTimes.size()) / total : 0.0);
        out << fmt::format("frame ms: p50 {:.2f}, p95 {:.2f}, p99 {:.2f}\n", ms(percentile(frameTimes, 0.5)),
                           ms(percentile(frameTimes, 0.95)), ms(percentile(frameTimes, 0.99)));
        // The game's own thread, busy: a frame shorter than this waits for nothing but
        // it; a longer one waits for the driver's drawing threads.
        const double cpu = threadCpuSeconds() - benchStartCpu;
        out << fmt::format("main thread busy ms per frame: {:.2f}\n",
                           frameTimes.empty() ? 0.0 : ms(cpu) / static_cast<double>(frameTimes.size()));
        out << fmt::format("draw calls: {}\n", renderer.stats().drawCalls);
        // On the machine's steady clock, so the one who started the process can tell
        // how long the launch took.
        out << fmt::format(
            "first frame shown at: {} ns\n",
            std::chrono::duration_cast<std::chrono::nanoseconds>(firstFrameShown.time_since_epoch()).count());
        out << fmt::format("triangles: {}, meshes: {}, particles: {}, ui elements: {}\n", renderer.stats().triangles,
                           renderer.stats().meshObjects, renderer.stats().particles, renderer.stats().uiElements);
        out << fmt::format("vertices drawn: shadow {}, scene {}\n", renderer.stats().shadowVertices,
                           renderer.stats().sceneVertices);
    }
    if (script) {
        if (exitCode == kExitOk && script->problems() > 0) exitCode = kExitScriptErrors;
        script->end();
    }
    runtime.reset();
    window.reset();
    if (traceWriter && !traceFile.flush() && exitCode == kExitOk) {
        err << fmt::format("stuntrun: the trace could not be written to {}\n",
                           platform::printableText(options.trace.string()));
        exitCode = kExitTrace;
    }
    return exitCode;
}

}  // namespace app
