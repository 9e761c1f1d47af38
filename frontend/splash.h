#pragma once
// The start-up scene's only behaviour: show the splash for 3 s, then the main menu.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class splash : public platform::Component {
    STUNT_COMPONENT(splash)
public:
    static void describe(platform::ClassBuilder<splash>& c);

    static constexpr double kSplashSeconds = 3.0;

    void onFirstFrame() override;
    void ld();
};
