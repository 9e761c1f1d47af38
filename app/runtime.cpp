#include "app/runtime.h"

#include <cstdlib>

#include "app/game_components.h"
#include "platform/ads/ad_network_system.h"
#include "platform/analytics/analytics_service.h"
#include "platform/audio/openal_output.h"
#include "platform/core/wall_clock.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/physics/physics_system.h"
#include "platform/render/null_renderer.h"
#include "platform/render/render_members.h"
#include "platform/setup/standard_setup.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/car_data.h"
#include "runs/run_archive.h"
#include "runs/run_timeline.h"

namespace app {

namespace {

// The game's folder under $VARIABLE, else under `underHome` in the home folder; empty
// when neither is set.
std::filesystem::path userFolder(const char* variable, const std::filesystem::path& underHome) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg) return std::filesystem::path(xdg) / "StuntRun";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / underHome / "StuntRun";
    return {};
}

}  // namespace

std::filesystem::path defaultPrefsDir() {
    std::filesystem::path folder = userFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
    return folder.empty() ? std::filesystem::current_path() / ".stuntrun" : folder;
}

std::filesystem::path defaultCacheDir() { return userFolder("XDG_CACHE_HOME", ".cache"); }

Runtime::Runtime(const RuntimeOptions& options) : bootLog_(&bootTrace_) {
    // The store is opened before the engine exists, so a warning about a damaged file
    // goes through a boot trace that shares the run's sink.
    bootTrace_.setSink(options.traceSink);
    platform::registerPlatformComponents(registry_);
    registerGameComponents(registry_);
    if (options.prefsDir.empty())
        prefs_ = std::make_unique<platform::PrefsStore>();
    else
        prefs_ = std::make_unique<platform::PrefsStore>(options.prefsDir / kPrefsFileName, &bootLog_);
    engine_ = std::make_unique<platform::Engine>();
    engine_->trace().setSink(options.traceSink);
    prefs_->setTrace(&engine_->trace());
    prefs_->setLog(&engine_->log());
    files_ = std::make_unique<platform::SceneFiles>(options.contentDir / "scenes", registry_);
    engine_->scenes().setSource(files_.get());
    // The analytics stand-in writes beside the preferences.
    engine_->services().get<platform::analytics::AnalyticsService>().open(options.prefsDir, &engine_->trace(),
                                                                          &engine_->log());
    // The garage\'s car data, which the vehicle package builds its cars from.
    engine_->services().emplace<platform::CarCatalogService>(options.contentDir / "cars.json");
    // The player's best runs are kept beside the preferences.
    engine_->services().emplace<runs::RunArchive>(options.prefsDir, options.contentDir);
    // Runs replay alike: the date and time start from a fixed moment and go on with the
    // run's own time; only the window reads the machine's clock.
    engine_->services().get<platform::WallClock>().followRunTime(&engine_->clock());
    addSystems(options);
}

// Every system of a run, in one place and in stage order: each stage of the frame
// (input, physics, draw) visits the systems in this order.
void Runtime::addSystems(const RuntimeOptions& options) {
    // Input: the player's devices are polled first, then the UI's pointer events and
    // the touch dispatch; the store flushes on quit and suspend.
    platform::addStandardServices(*engine_, *prefs_);
    // The world's cameras, meshes and canvases, known from the moment they join it; the
    // UI, the ear and the renderer read them here.
    engine_->addSystem(std::make_unique<platform::RenderMembers>());
    // Which frame of a run, and which stage of it, a button's action comes in: it marks
    // the input stage before the UI dispatches the frame's taps.
    engine_->addSystem(std::make_unique<runs::RunTimeline>(*engine_));
    engine_->addSystem(std::make_unique<platform::UiSystem>());
    engine_->addSystem(std::make_unique<platform::TouchDispatchSystem>());
    // The ear follows the main camera.
    engine_->addSystem(std::make_unique<platform::OpenAlListenerSystem>());
    // The ad service's stand-in, paced by the run's clock.
    engine_->addSystem(
        std::make_unique<platform::ads::AdNetworkSystem>(*engine_, options.contentDir / "config" / "ads.json"));
    // Physics: the fixed steps and their events.
    engine_->addSystem(std::make_unique<platform::PhysicsSystem>());
    // Draw: the renderer, then what is drawn over the game.
    std::vector<std::unique_ptr<platform::System>> shown;
    if (options.presentation)
        shown = options.presentation(*engine_);
    else
        shown.push_back(std::make_unique<platform::NullRenderer>());
    shown_ = !shown.empty();
    for (auto& system : shown) engine_->addSystem(std::move(system));
}

Runtime::~Runtime() { engine_.reset(); }

}  // namespace app
