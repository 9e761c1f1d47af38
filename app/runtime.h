#pragma once
// One run of the game: the store, the engine with its systems, the component classes
// and the scene files, wired the same way for the window, the headless runner, the
// tests and the benchmarks.
#include <filesystem>
#include <memory>
#include <string>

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

private:
    platform::Trace bootTrace_;
    platform::Log bootLog_;
    platform::ComponentRegistry registry_;
    std::unique_ptr<platform::PrefsStore> prefs_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::SceneFiles> files_;
};

// The user's preference folder: $XDG_DATA_HOME/StuntRun, else ~/.local/share/StuntRun.
std::filesystem::path defaultPrefsDir();
inline constexpr const char* kPrefsFileName = "prefs.json";

}  // namespace app
