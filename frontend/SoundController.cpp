/*
 * Matches the audio source on the same object to a volume, starting or stopping it as needed,
 * first from the stored setting on enabling and then at each setSound call.
 */
#include "frontend/SoundController.h"

#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

void SoundController::describe(platform::ClassBuilder<SoundController>& c) { c.field("vol", &SoundController::vol); }

void SoundController::setSound(float sound) {
    auto* source = getComponent<platform::AudioSource>();
    if (!source) return;
    source->setVolume(vol != 0 ? sound * vol : sound);
    // A source already playing is left alone, so a volume change does not start it over.
    if (source->volume <= 0)
        source->stop();
    else if (!source->isPlaying())
        source->play();
}

void SoundController::onEnabled() {
    // Before the menu has written "sound" on a first run this reads 0: silent.
    setSound(engine().services().get<platform::PrefsStore>().getFloat(state::kSound, 0.0f));
}
