#pragma once
// Writes the store out when the player quits or the game goes to the background, after
// every component has had its say.
#include "platform/core/engine.h"
#include "platform/core/system.h"
#include "platform/prefs/prefs_store.h"

namespace platform {

class PrefsFlushSystem final : public System {
public:
    void onQuit(Engine& engine) override { engine.services().get<PrefsStore>().flush("quit"); }
    void onSuspend(Engine& engine) override { engine.services().get<PrefsStore>().flush("suspend"); }
};

}  // namespace platform
