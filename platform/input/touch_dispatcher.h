#pragma once
// The shared touch dispatcher: one per run, made as an object that survives scene
// changes the first time anyone asks for it. Screens subscribe callbacks to five lists
// (began, moved, stationary, ended, cancelled); every frame each touch calls the list of
// its phase with the finger id and the position in pixels from the top-left corner
// (y = screen height - the platform's y). With mouse simulation on, the desktop's mouse
// stands in for a finger: a button press or release calls began or ended with the
// button number as finger id, motion calls moved and the pointer leaving the window
// calls cancelled, both with finger id -1. When the application quits the dispatcher
// empties its lists and removes itself.
#include <cassert>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/system.h"
#include "platform/input/input_model.h"

namespace platform {

using TouchCallback = std::function<void(int fingerId, Vec2 position)>;

class TouchDispatcher : public Component {
    STUNT_COMPONENT(TouchDispatcher)
public:
    // The run's dispatcher, made on first request.
    static TouchDispatcher& shared(Engine& engine);
    // The run's dispatcher if one exists (and is not being removed), without making one.
    static TouchDispatcher* find(Engine& engine);
    // The mouse-simulation switch belongs to the run, not to one dispatcher; off at first.
    static bool simulateMouseWithTouches(Engine& engine);
    static void setSimulateMouseWithTouches(Engine& engine, bool on);

    // Adds `callback` to a list under the owner and a name that identify it; the same
    // subscription made twice is called twice. Callbacks of a destroyed owner are dropped.
    void subscribe(TouchPhase phase, Component& owner, std::string name, TouchCallback callback);
    // Removes the latest subscription of that owner and name from the list.
    void unsubscribe(TouchPhase phase, const Component& owner, std::string_view name);
    void unsubscribeAll(const Component& owner);
    std::size_t subscriberCount(TouchPhase phase) const;

    // The platform's bottom-left pixels in the dispatcher's top-left convention.
    Vec2 toTopLeft(Vec2 platformPosition) const;

    // One frame: every touch of the input model, then its mouse events when the mouse
    // stands in. Called by TouchDispatchSystem right after input is polled.
    void dispatch();

    void onCreated() override;
    void onQuit() override;

private:
    struct Subscriber {
        Handle<Component> owner;
        const Component* ownerKey;
        std::string name;
        TouchCallback callback;
    };
    std::vector<Subscriber>& list(TouchPhase phase);
    const std::vector<Subscriber>& list(TouchPhase phase) const;
    void call(TouchPhase phase, int fingerId, Vec2 platformPosition);

    std::vector<Subscriber> lists_[5];
};

// Runs the dispatcher's frame.
class TouchDispatchSystem final : public System {
public:
    void onInput(Engine& engine) override;
};

}  // namespace platform
