#pragma once
// Plays its own audio source at the volume "sound" asks for, scaled by `vol` when that is
// not 0, and only while that volume can be heard: with the sound off no voice runs at all.
// The music players carry one, so switching the sound off stops the music and switching it
// on starts it again.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class SoundController : public platform::Component {
    STUNT_COMPONENT(SoundController)
public:
    static void describe(platform::ClassBuilder<SoundController>& c);

    float vol = 0;

    // The source at `sound` (0 off, 1 on) times `vol`: playing, or stopped at 0.
    void setSound(float sound);

    void onEnabled() override;
};
