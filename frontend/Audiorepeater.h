#pragma once
// Replays the audio source on its object: 5 s after its first frame, then every 10 s of
// game time.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class Audiorepeater : public platform::Component {
    STUNT_COMPONENT(Audiorepeater)
public:
    static void describe(platform::ClassBuilder<Audiorepeater>& c);

    static constexpr double kFirstDelay = 5.0;
    static constexpr double kPeriod = 10.0;

    void onFirstFrame() override;
    void sound();
};
