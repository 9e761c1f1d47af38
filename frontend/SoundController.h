#pragma once
// Sets its own audio source's volume from "sound" when it is created, scaled by `vol`
// when that is not 0.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class SoundController : public platform::Component {
    STUNT_COMPONENT(SoundController)
public:
    static void describe(platform::ClassBuilder<SoundController>& c);

    float vol = 0;

    void onCreated() override;
};
