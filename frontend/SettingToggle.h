#pragma once
// A setting the player turns on or off with one button (the ghost of the best run): an
// integer key of the store, 1 on and 0 off (until set, as state::switchDefault says), and
// a caption that says which it is.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/ui/graphics.h"

class SettingToggle : public platform::Component {
    STUNT_COMPONENT(SettingToggle)
public:
    static void describe(platform::ClassBuilder<SettingToggle>& c);

    std::string key;
    platform::Handle<platform::TextLabel> caption;
    std::string onText = "ON";
    std::string offText = "OFF";
    // The button's face, coloured by the state when given.
    platform::Handle<platform::FillImage> face;
    platform::Color onColor{0.2f, 0.74f, 0.32f, 1};
    platform::Color offColor{0.42f, 0.45f, 0.52f, 1};

    bool on();
    // The button: the setting flips and is kept.
    void toggle();

    void onFirstFrame() override;

private:
    void showState();
};
