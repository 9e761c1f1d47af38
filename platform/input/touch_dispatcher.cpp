/*
 * Passes each frame's touches, and on request the mouse, to callbacks kept in one list per touch
 * phase. TouchDispatchSystem starts the frame by finding the dispatcher, dispatch() copies the
 * input model's events, and call() converts the position and runs the matching list. The
 * dispatcher is reached through a slot in the engine's services, which onCreated() claims and
 * find() reads. Subscribers are held with a handle to their owner, so entries of destroyed owners
 * are skipped and later pruned.
 */
#include "platform/input/touch_dispatcher.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace platform {

namespace {
// What the run keeps of its dispatcher: the instance and the class-level switch.
struct TouchDispatcherSlot {
    Handle<TouchDispatcher> instance;
    bool simulateMouse = false;
};

// Gives the position of a phase's list in lists_, so a new phase needs both a case here and a
// larger array. The final return covers a value outside the enumeration.
std::size_t indexOf(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return 0;
        case TouchPhase::Moved:
            return 1;
        case TouchPhase::Stationary:
            return 2;
        case TouchPhase::Ended:
            return 3;
        case TouchPhase::Cancelled:
            return 4;
    }
    return 0;
}
}  // namespace

// Works only because addComponent runs onCreated(), which fills the slot, before it returns; the
// second find() then sees the new instance.
TouchDispatcher& TouchDispatcher::shared(Engine& engine) {
    if (TouchDispatcher* d = find(engine)) return *d;
    SceneObject& holder = engine.createObject("TouchDispatcher");
    engine.keepAcrossScenes(holder);
    holder.addComponent<TouchDispatcher>();
    TouchDispatcher* made = find(engine);
    assert(made && "a new dispatcher claims the run's slot when it is created");
    return *made;
}

// A dispatcher whose object is being destroyed counts as absent, so shared() can make a new one
// and onCreated() lets it take the slot.
TouchDispatcher* TouchDispatcher::find(Engine& engine) {
    auto* slot = engine.services().find<TouchDispatcherSlot>();
    TouchDispatcher* d = slot ? slot->instance.get() : nullptr;
    return d && !d->object().isBeingDestroyed() ? d : nullptr;
}

bool TouchDispatcher::simulateMouseWithTouches(Engine& engine) {
    return engine.services().get<TouchDispatcherSlot>().simulateMouse;
}

void TouchDispatcher::setSimulateMouseWithTouches(Engine& engine, bool on) {
    engine.services().get<TouchDispatcherSlot>().simulateMouse = on;
}

void TouchDispatcher::onCreated() {
    // A dispatcher placed by a scene serves as the shared one when there is none yet;
    // a later duplicate removes itself, so there is only ever one list of subscribers.
    if (find(engine()) && find(engine()) != this) {
        // Removes just this component and leaves the object that carries it, whereas onQuit()
        // removes the whole object.
        engine().destroy(*this);
        return;
    }
    engine().services().get<TouchDispatcherSlot>().instance = handleAs<TouchDispatcher>();
    engine().keepAcrossScenes(object());
}

void TouchDispatcher::onQuit() {
    for (auto& l : lists_) l.clear();
    engine().destroy(object());
}

std::vector<TouchDispatcher::Subscriber>& TouchDispatcher::list(TouchPhase phase) { return lists_[indexOf(phase)]; }
const std::vector<TouchDispatcher::Subscriber>& TouchDispatcher::list(TouchPhase phase) const {
    return lists_[indexOf(phase)];
}

void TouchDispatcher::subscribe(TouchPhase phase, Component& owner, std::string name, TouchCallback callback) {
    // The handle tells whether the owner still lives; the raw pointer is kept for comparing in
    // unsubscribe and is not dereferenced.
    list(phase).push_back({owner.handle(), &owner, std::move(name), std::move(callback)});
}

void TouchDispatcher::unsubscribe(TouchPhase phase, const Component& owner, std::string_view name) {
    auto& l = list(phase);
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (it->ownerKey == &owner && it->name == name) {
            // A reverse iterator's base() points one element further on, so it is advanced first:
            // for the element at index 1, it.base() is index 2 and std::next(it).base() is index
            // 1, the one to erase.
            l.erase(std::next(it).base());
            return;
        }
}

void TouchDispatcher::unsubscribeAll(const Component& owner) {
    for (auto& l : lists_) std::erase_if(l, [&](const Subscriber& s) { return s.ownerKey == &owner; });
}

// Counts living owners only, because dead entries stay in the list until the next call() for that
// phase.
std::size_t TouchDispatcher::subscriberCount(TouchPhase phase) const {
    const auto& l = list(phase);
    return static_cast<std::size_t>(
        std::count_if(l.begin(), l.end(), [](const Subscriber& s) { return bool(s.owner); }));
}

// With a screen 720 pixels high, a platform y of 700 becomes 20.
Vec2 TouchDispatcher::toTopLeft(Vec2 p) const { return {p.x, static_cast<float>(engine().app().screenHeight()) - p.y}; }

void TouchDispatcher::call(TouchPhase phase, int fingerId, Vec2 platformPosition) {
    auto& l = list(phase);
    std::erase_if(l, [](const Subscriber& s) { return !s.owner; });
    if (l.empty()) return;
    const Vec2 position = toTopLeft(platformPosition);
    // A callback may subscribe or unsubscribe; this event goes to the list as it was.
    const std::vector<Subscriber> snapshot = l;
    // The owner is checked again for each entry, since an earlier callback may have destroyed it.
    // An entry unsubscribed during the event is still called this once, and one added during it
    // waits for the next.
    for (const Subscriber& s : snapshot)
        if (s.owner) s.callback(fingerId, position);
}

void TouchDispatcher::dispatch() {
    const InputModel& input = engine().services().get<InputModel>();
    const bool simulate = simulateMouseWithTouches(engine());
    const std::optional<int> mouseFinger = input.mouseTouchFinger();
    // A callback may queue input; this frame's events are the ones dispatched.
    const std::vector<Touch> touches = input.touches();
    const std::vector<MouseEvent> mouse = input.mouseEvents();
    for (const Touch& t : touches) {
        // The mouse may already appear as a touch in the model; with simulation on it is skipped
        // here, or it would be reported twice. An empty mouseFinger equals no finger id.
        if (simulate && mouseFinger == t.fingerId) continue;
        call(t.phase, t.fingerId, t.position);
    }
    if (!simulate) return;
    for (const MouseEvent& e : mouse) {
        switch (e.kind) {
            case MouseEvent::Kind::Press:
                call(TouchPhase::Began, e.button, e.position);
                break;
            case MouseEvent::Kind::Release:
                call(TouchPhase::Ended, e.button, e.position);
                break;
            case MouseEvent::Kind::Motion:
                call(TouchPhase::Moved, -1, e.position);
                break;
            case MouseEvent::Kind::Leave:
                call(TouchPhase::Cancelled, -1, e.position);
                break;
        }
    }
}

// Uses find() rather than shared(), so running the system does not create a dispatcher.
void TouchDispatchSystem::onInput(Engine& engine) {
    if (TouchDispatcher* d = TouchDispatcher::find(engine)) d->dispatch();
}

}  // namespace platform
