#pragma once
// Delivers touches to the UI: the topmost hit element, walking up to the nearest
// object whose components want the pointer, gets down, enter, exit and up. Works with
// no window, so a script can tap a button.
//
// It keeps the world's canvases from the engine's registration calls; what is seen and
// hit (`uiLayers`) starts from them, so the UI costs a frame only its own elements.
#include <map>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/members.h"
#include "platform/core/system.h"

namespace platform {

class Canvas;
class SceneObject;

class UiSystem final : public System {
public:
    void onInput(Engine& engine) override;
    void onComponentAdded(Component& c) override;
    void onComponentRemoved(Component& c) override;

    // Every canvas of the world, shown or not, in frame order.
    const Members<Canvas>& canvases() const { return canvases_; }

    // The object that would take the pointer at `screenPoint`, or null.
    static SceneObject* receiverAt(Engine& engine, Vec2 screenPoint);
    // The topmost hit UI element at `screenPoint`, or null.
    static SceneObject* hitAt(Engine& engine, Vec2 screenPoint);

private:
    struct Finger {
        Handle<SceneObject> pressed;
        Handle<SceneObject> over;
    };
    std::map<int, Finger> fingers_;
    Members<Canvas> canvases_;
};

}  // namespace platform
