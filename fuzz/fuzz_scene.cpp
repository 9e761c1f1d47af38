// The scene loader on any bytes, with every component class of the game: a broken file
// gives an error naming the file, never a crash, a hang or an exception.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/runtime.h"
#include "platform/content/scene_files.h"
#include "platform/core/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static app::Runtime* runtime = [] {
        app::RuntimeOptions options;  // the store stays in memory
        options.traceSink = [](const nlohmann::json&) {};
        return new app::Runtime(options);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    nlohmann::json doc = platform::parseSceneText(text, "fuzz.json", error);
    if (!error.empty()) {
        if (error.find("fuzz.json") == std::string::npos) std::abort();
        return 0;
    }
    std::unique_ptr<platform::Scene> scene =
        runtime->sceneFiles().buildScene(runtime->engine(), doc, "fuzz.json", "fuzz", error);
    if (!scene && error.find("fuzz.json") == std::string::npos) std::abort();
    return 0;
}
