#pragma once
// What every engine has before its first scene, windowed, headless or in a tool: the
// store it saves to, the player's input (polled first in each frame) and the sound
// player, with the systems that keep them. The app adds the rest after these.
#include "platform/core/engine.h"

namespace platform {

class PrefsStore;

void addStandardServices(Engine& engine, PrefsStore& prefs);

// An engine with the standard services already in place (tools and tests).
class StandardEngine : public Engine {
public:
    explicit StandardEngine(PrefsStore& prefs) { addStandardServices(*this, prefs); }
};

}  // namespace platform
