#pragma once
// A label that names the control of the device the player used last: "double-tap the
// button" to a finger or a mouse, "press SHIFT twice" at a keyboard, the pad's button
// to a gamepad. It sets its object's TextLabel when it is shown and whenever the player
// changes devices.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

namespace platform {

class DeviceHint : public Component {
    STUNT_COMPONENT(DeviceHint)
public:
    static void describe(ClassBuilder<DeviceHint>& c);

    std::string touch;
    std::string keyboard;
    // Empty: the keyboard's text.
    std::string gamepad;

    void onEnabled() override { refresh(); }
    void onFrame() override { refresh(); }

private:
    void refresh();
};

}  // namespace platform
