#pragma once
// A button the keyboard or a gamepad presses as a finger would. The UI system presses,
// for a key going down, the topmost button listing it that the player can see and reach
// (shown, interactable, not covered at its middle nor under a modal panel): a whole tap,
// the finger lifting on the next frame, or, for a held one, the finger down for as long
// as the key is held. So Return works the screen's default button exactly as a tap:
// the same handlers, the same click, the same trace.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

namespace platform {

// The keys that press a panel's default button; a pad's A arrives as "return".
inline constexpr std::array<std::string_view, 2> kDefaultButtonKeys = {"return", "space"};

class KeyButton : public Component {
    STUNT_COMPONENT(KeyButton)
public:
    static void describe(ClassBuilder<KeyButton>& c);

    // The default button of its panel: Return or Space presses it.
    bool isDefault = false;
    // Further keys that press it, by the input model's names ("back", "left", "boost").
    std::vector<std::string> keys;
    // The key is the finger: down while the key is held, lifted when it comes up.
    bool hold = false;

    bool pressedBy(std::string_view key) const;
};

}  // namespace platform
