#pragma once
// One run of the game: the store, the engine with its systems, the component classes
// and the scene files, wired the same way for the window, the headless runner, the
// tests and the benchmarks.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/scene_files.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"

namespace app {

// The scene the platform opens first; no screen loads it by name.
inline constexpr const char* kStartupScene = "_Startup";

struct RuntimeOptions {
    std::filesystem::path contentDir = STUNT_CONTENT_DIR;
    // Folder of the preferences file; empty keeps the store in memory only.
    std::filesystem::path prefsDir;
    platform::Trace::Sink traceSink;
    // The systems that show the frame (the window's renderer and what it draws over the
    // game), made once the engine exists. Unset: a renderer that draws nothing, so a
    // headless run goes through the same stages. Returning none means the window's
    // renderer could not be made; the runtime then has no draw stage (`shown()`).
    std::function<std::vector<std::unique_ptr<platform::System>>(platform::Engine&)> presentation;
};

class Runtime {
public:
    explicit Runtime(const RuntimeOptions& options);
    ~Runtime();

    platform::Engine& engine() { return *engine_; }
    platform::PrefsStore& prefs() { return *prefs_; }
    platform::SceneFiles& sceneFiles() { return *files_; }
    platform::ComponentRegistry& registry() { return registry_; }
    const platform::Log& bootLog() const { return bootLog_; }
    // Whether the draw stage has its systems.
    bool shown() const { return shown_; }

private:
    void addSystems(const RuntimeOptions& options);

    platform::Trace bootTrace_;
    platform::Log bootLog_;
    platform::ComponentRegistry registry_;
    std::unique_ptr<platform::PrefsStore> prefs_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::SceneFiles> files_;
    bool shown_ = false;
};

// The user's preference folder: $XDG_DATA_HOME/StuntRun, else ~/.local/share/StuntRun.
std::filesystem::path defaultPrefsDir();
// Where what the window bakes at start is kept between runs: $XDG_CACHE_HOME/StuntRun,
// else ~/.cache/StuntRun; empty when neither is known.
std::filesystem::path defaultCacheDir();
inline constexpr const char* kPrefsFileName = "prefs.json";

}  // namespace app
