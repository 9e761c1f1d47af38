#pragma once
// Delivers touches to the UI: the topmost hit element, walking up to the nearest
// object whose components want the pointer, gets down, enter, exit and up. Works with
// no window, so a script can tap a button. Keys press the `KeyButton`s (key_button.h)
// through the very same calls, as a finger at the button's middle.
//
// It keeps the world's canvases from the engine's registration calls; what is seen and
// hit (`uiLayers`) starts from them, so the UI costs a frame only its own elements.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/members.h"
#include "platform/core/system.h"

namespace platform {

class Canvas;
class KeyButton;
class SceneObject;

class UiSystem final : public System {
public:
    void onInput(Engine& engine) override;
    void onComponentAdded(Component& c) override;
    void onComponentRemoved(Component& c) override;

    // Every canvas of the world, shown or not, in frame order.
    const Members<Canvas>& canvases() const { return canvases_; }
    // The button `key` would press now: the topmost one listing it that is shown,
    // interactable and the receiver at its own middle; null if none.
    KeyButton* keyButtonFor(Engine& engine, std::string_view key) const;

    // The object that would take the pointer at `screenPoint`, or null.
    static SceneObject* receiverAt(Engine& engine, Vec2 screenPoint);
    // The topmost hit UI element at `screenPoint`, or null.
    static SceneObject* hitAt(Engine& engine, Vec2 screenPoint);
    // The object a touch on `hit` goes to: it or the nearest object above it that wants
    // the pointer; null when none does (the touch is swallowed).
    static SceneObject* receiverFor(SceneObject* hit);

private:
    struct Finger {
        Handle<SceneObject> pressed;
        Handle<SceneObject> over;
    };
    // A key's finger on a button: where it went down, and its finger id.
    struct KeyPress {
        Handle<SceneObject> pressed;
        Vec2 position{0, 0};
        int fingerId = 0;
    };
    void pressKeys(Engine& engine);
    void lift(Engine& engine, const KeyPress& press);
    int keyFinger(const std::string& key);

    std::map<int, Finger> fingers_;
    Members<Canvas> canvases_;
    Members<KeyButton> keyButtons_;
    // Taps by a key, lifted on the next frame; held keys, lifted with the key.
    std::vector<KeyPress> tapsToLift_;
    std::map<std::string, KeyPress, std::less<>> held_;
    // Each key stands for a finger of its own, below the ids devices use.
    std::map<std::string, int, std::less<>> keyFingers_;
};

}  // namespace platform
