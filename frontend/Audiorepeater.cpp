#include "frontend/Audiorepeater.h"

#include "platform/audio/sound_player.h"

void Audiorepeater::describe(platform::ClassBuilder<Audiorepeater>& c) { c.handler("sound", &Audiorepeater::sound); }

void Audiorepeater::onFirstFrame() { invokeRepeating("sound", kFirstDelay, kPeriod); }

void Audiorepeater::sound() {
    // From the beginning, even while the last playing still sounds.
    if (auto* source = getComponent<platform::AudioSource>()) source->play();
}
