/*
 * Tells whether a key name presses this button, either through the shared default keys or through
 * its own list, and has the loader's check refuse a button that no key could press.
 */
#include "platform/ui/key_button.h"

#include <algorithm>

#include "platform/core/field_codec.h"

namespace platform {

void KeyButton::describe(ClassBuilder<KeyButton>& c) {
    c.field("default", &KeyButton::isDefault)
        .field("keys", &KeyButton::keys)
        .field("hold", &KeyButton::hold)
        .check([](const KeyButton& b) -> std::string {
            if (std::any_of(b.keys.begin(), b.keys.end(), [](const std::string& k) { return k.empty(); }))
                return "key names that are not empty";
            return b.isDefault || !b.keys.empty() ? "" : "\"default\": true or at least one key";
        });
}

bool KeyButton::pressedBy(std::string_view key) const {
    // With isDefault set, "space" matches even when keys is empty; "back" still has to be listed.
    if (isDefault && std::find(kDefaultButtonKeys.begin(), kDefaultButtonKeys.end(), key) != kDefaultButtonKeys.end())
        return true;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace platform
