#include "frontend/SoundController.h"

#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

void SoundController::describe(platform::ClassBuilder<SoundController>& c) { c.field("vol", &SoundController::vol); }

void SoundController::onCreated() {
    auto* source = getComponent<platform::AudioSource>();
    if (!source) return;
    // Before the menu has written "sound" on a first run this reads 0: silent.
    const float sound = engine().services().get<platform::PrefsStore>().getFloat(state::kSound, 0.0f);
    source->setVolume(vol != 0 ? sound * vol : sound);
}
