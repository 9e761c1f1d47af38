/*
 * Registers the shared services first and then the two systems, so that both are in place before
 * anything the caller adds to the engine afterwards.
 */
#include "platform/setup/standard_setup.h"

#include <memory>

#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/input/input_system.h"
#include "platform/prefs/prefs_system.h"

namespace platform {

void addStandardServices(Engine& engine, PrefsStore& prefs) {
    engine.services().provide<PrefsStore>(prefs);
    engine.services().emplace<InputModel>();
    engine.services().emplace<SoundPlayer>(engine.trace());
    engine.addSystem(std::make_unique<InputFrameSystem>());
    engine.addSystem(std::make_unique<PrefsFlushSystem>());
}

}  // namespace platform
