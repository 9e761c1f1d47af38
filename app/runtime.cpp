#include "app/runtime.h"

#include <cstdlib>

#include "app/game_components.h"
#include "platform/ads/ad_network_system.h"
#include "platform/analytics/analytics_service.h"
#include "platform/audio/openal_output.h"
#include "platform/core/wall_clock.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/physics/physics_system.h"
#include "platform/setup/standard_setup.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/car_data.h"

namespace app {

std::filesystem::path defaultPrefsDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "StuntRun";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "StuntRun";
    return std::filesystem::current_path() / ".stuntrun";
}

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
    platform::addStandardServices(*engine_, *prefs_);
    engine_->trace().setSink(options.traceSink);
    prefs_->setTrace(&engine_->trace());
    prefs_->setLog(&engine_->log());
    files_ = std::make_unique<platform::SceneFiles>(options.contentDir / "scenes", registry_);
    engine_->scenes().setSource(files_.get());
    engine_->addSystem(std::make_unique<platform::UiSystem>());
    engine_->addSystem(std::make_unique<platform::TouchDispatchSystem>());
    engine_->addSystem(std::make_unique<platform::OpenAlListenerSystem>());
    // The stand-ins for the ad and analytics services: ads paced by the run's clock,
    // analytics written beside the preferences.
    engine_->addSystem(
        std::make_unique<platform::ads::AdNetworkSystem>(*engine_, options.contentDir / "config" / "ads.json"));
    engine_->services().get<platform::analytics::AnalyticsService>().open(options.prefsDir, &engine_->trace(),
                                                                          &engine_->log());
    engine_->services().emplace<platform::CarCatalogService>(options.contentDir / "cars.json");
    engine_->addSystem(std::make_unique<platform::PhysicsSystem>());
    // Runs replay alike: the date and time start from a fixed moment and go on with the
    // run's own time; only the window reads the machine's clock.
    engine_->services().get<platform::WallClock>().followRunTime(&engine_->clock());
}

Runtime::~Runtime() { engine_.reset(); }

}  // namespace app
