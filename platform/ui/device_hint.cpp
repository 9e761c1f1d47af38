/*
 * Chooses one of three texts by the input model's last device and puts it in the TextLabel on the
 * same object. It polls: refresh runs on enabling and on each frame.
 */
#include "platform/ui/device_hint.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/input/input_model.h"
#include "platform/ui/graphics.h"

namespace platform {

void DeviceHint::describe(ClassBuilder<DeviceHint>& c) {
    c.field("touch", &DeviceHint::touch)
        .field("keyboard", &DeviceHint::keyboard)
        .field("gamepad", &DeviceHint::gamepad)
        .check([](const DeviceHint& h) -> std::string {
            return h.touch.empty() || h.keyboard.empty() ? "a touch and a keyboard text" : "";
        });
}

void DeviceHint::refresh() {
    auto* label = getComponent<TextLabel>();
    if (!label) return;
    const std::string* wanted = &touch;
    switch (engine().services().get<InputModel>().lastDevice()) {
        case InputDevice::Touch:
            break;
        case InputDevice::Keyboard:
            wanted = &keyboard;
            break;
        case InputDevice::Gamepad:
            // The gamepad text may be empty, which is why the check in describe asks only for the
            // other two.
            wanted = gamepad.empty() ? &keyboard : &gamepad;
            break;
    }
    // Compared first, so a frame without a change copies no string.
    if (label->text != *wanted) label->setText(*wanted);
}

}  // namespace platform
