// The scene loader on any bytes, with every component class of the game: a broken file
// gives an error naming the file, never a crash, a hang or an exception.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/game_components.h"
#include "platform/content/scene_files.h"
#include "platform/core/component_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::ComponentRegistry* registry = [] {
        auto* r = new platform::ComponentRegistry();
        platform::registerPlatformComponents(*r);
        registerGameComponents(*r);
        return r;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string error = platform::checkSceneText(text, "fuzz.json", *registry);
    if (!error.empty() && error.find("fuzz.json") == std::string::npos) std::abort();
    return 0;
}
