/*
 * Turns a frame's touches and key presses into enter, down, exit and up calls on the components of
 * the object they land on. Each hit test builds the visible list with `uiLayers`, picks an element
 * in `hitAt` and climbs to a willing object in `receiverFor`; `deliver` then makes the calls.
 * Touches run first and keys after them, through the same steps. Presses still open are kept
 * between frames as handles, so an object destroyed in the meantime resolves to null and gets no
 * call.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/input/input_model.h"
#include "platform/ui/controls.h"
#include "platform/ui/draw_order.h"
#include "platform/ui/graphics.h"
#include "platform/ui/key_button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layers.h"

namespace platform {

namespace {

bool wantsPointer(const SceneObject& o) {
    return std::any_of(o.components().begin(), o.components().end(),
                       [](auto& c) { return c->receivesPointer() && c->isActiveAndEnabled(); });
}

template <class Fn>
void deliver(SceneObject* target, Fn&& fn) {
    // Null is normal here: nothing was hit, or the pressed object is gone.
    if (!target) return;
    // Handlers may add or destroy components; walk a copy.
    std::vector<Handle<Component>> list;
    for (auto& c : target->components()) list.push_back(c->handle());
    // State is checked again just before each call, so a handler that disables or destroys a
    // sibling component keeps the event from it.
    for (auto& h : list)
        if (Component* c = h.get(); c && c->receivesPointer() && c->isActiveAndEnabled()) fn(*c);
}

}  // namespace

void UiSystem::onComponentAdded(Component& c) {
    // A component the canvas list takes is not offered to the key buttons; removal follows the
    // same order.
    if (!canvases_.add(c)) keyButtons_.add(c);
}
void UiSystem::onComponentRemoved(Component& c) {
    if (!canvases_.remove(c)) keyButtons_.remove(c);
}

SceneObject* UiSystem::hitAt(Engine& engine, Vec2 p) {
    // What is drawn is what is hit: the topmost element seen there, and under an open
    // modal panel nothing but the panel (and any layer above it). A canvas in depth
    // lists its nearest elements last, so the front one wins.
    const UiLayers layers = uiLayers(engine);
    for (auto it = layers.elements.rbegin(); it != layers.elements.rend(); ++it) {
        Graphic* g = *it;
        // An element that is no raycast target lets the pointer through to what lies beneath it.
        if (!g->raycastTarget) continue;
        auto* rect = g->getComponent<RectTransform>();
        if (rect && rect->contains(p) && (!g->hideBackFace || rect->facesViewer())) return &g->object();
    }
    return nullptr;
}

SceneObject* UiSystem::receiverFor(SceneObject* hit) {
    // The climb goes through parents only. When none wants the pointer, the elements drawn beneath
    // the hit one are not tried.
    for (SceneObject* o = hit; o; o = o->parent())
        if (wantsPointer(*o)) return o;
    return nullptr;
}

SceneObject* UiSystem::receiverAt(Engine& engine, Vec2 p) { return receiverFor(hitAt(engine, p)); }

void UiSystem::onInput(Engine& engine) {
    for (const Touch& t : engine.services().get<platform::InputModel>().touches()) {
        PointerEvent e;
        e.fingerId = t.fingerId;
        e.position = t.position;
        Finger& f = fingers_[t.fingerId];
        switch (t.phase) {
            case TouchPhase::Began: {
                SceneObject* target = receiverAt(engine, t.position);
                // `pressed` stays fixed until the finger lifts, while `over` follows it.
                f.pressed = target ? target->handle() : Handle<SceneObject>();
                f.over = f.pressed;
                deliver(target, [&](Component& c) { c.onPointerEnter(e); });
                deliver(target, [&](Component& c) { c.onPointerDown(e); });
                break;
            }
            case TouchPhase::Moved: {
                SceneObject* target = receiverAt(engine, t.position);
                if (target != f.over.get()) {
                    deliver(f.over.get(), [&](Component& c) { c.onPointerExit(e); });
                    deliver(target, [&](Component& c) { c.onPointerEnter(e); });
                    f.over = target ? target->handle() : Handle<SceneObject>();
                }
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Cancelled: {
                SceneObject* target = receiverAt(engine, t.position);
                // Press A, slide to B and lift: the move gave A its exit and B its enter, so now A
                // gets up with this flag false and B gets exit. A cancelled touch also sends up,
                // with the flag false.
                e.overPressedObject = t.phase == TouchPhase::Ended && target && target == f.pressed.get();
                deliver(f.pressed.get(), [&](Component& c) { c.onPointerUp(e); });
                deliver(f.over.get(), [&](Component& c) { c.onPointerExit(e); });
                fingers_.erase(t.fingerId);
                break;
            }
            case TouchPhase::Stationary:
                break;
        }
    }
    pressKeys(engine);
}

KeyButton* UiSystem::keyButtonFor(Engine& engine, std::string_view key) const {
    const UiLayers layers = uiLayers(engine);
    KeyButton* best = nullptr;
    // Starts at -1 so that an element at index 0 can still win. With candidates at 3 and 7, 7 wins
    // in whichever order they come.
    std::ptrdiff_t bestAt = -1;
    for (KeyButton* b : keyButtons_) {
        if (!b->isActiveAndEnabled() || !b->pressedBy(key)) continue;
        if (auto* button = b->getComponent<UiButton>(); button && !button->interactable) continue;
        auto* graphic = b->getComponent<Graphic>();
        const auto at = std::find(layers.elements.begin(), layers.elements.end(), graphic);
        if (!graphic || at == layers.elements.end() || at - layers.elements.begin() <= bestAt) continue;
        // A button under a loading screen, a dialog or a modal panel is out of reach,
        // as it is for a finger.
        auto* rect = b->getComponent<RectTransform>();
        // This test builds the layers again, so it comes after the cheaper ones.
        if (!rect || receiverAt(engine, rect->screenCenter()) != &b->object()) continue;
        best = b;
        bestAt = at - layers.elements.begin();
    }
    return best;
}

int UiSystem::keyFinger(const std::string& key) {
    auto it = keyFingers_.find(key);
    // The size is read before the insertion: the first key gets -1, the second -2. Entries stay,
    // so a key keeps its id.
    if (it == keyFingers_.end()) it = keyFingers_.emplace(key, -1 - static_cast<int>(keyFingers_.size())).first;
    return it->second;
}

void UiSystem::lift(Engine& engine, const KeyPress& press) {
    PointerEvent e;
    e.fingerId = press.fingerId;
    e.position = press.position;
    // As a finger: the button clicks only if it is still what lies under the finger.
    SceneObject* target = press.pressed.get();
    // The hit test runs before up is delivered, as a handler may change what lies there.
    e.overPressedObject = target && receiverAt(engine, press.position) == target;
    deliver(target, [&](Component& c) { c.onPointerUp(e); });
    deliver(target, [&](Component& c) { c.onPointerExit(e); });
}

void UiSystem::pressKeys(Engine& engine) {
    // Last frame's key taps lift first, as a script's tap lifts on the next frame.
    for (const KeyPress& press : std::exchange(tapsToLift_, {})) lift(engine, press);
    // A held key must still be lifted after the last key button has gone.
    if (keyButtons_.empty() && held_.empty()) return;

    const InputModel& input = engine.services().get<InputModel>();
    // Keys are gathered first, as copies, because the handlers called below may add or destroy key
    // buttons. A key listed by two buttons is entered once.
    std::vector<std::string> down;
    auto wentDown = [&](std::string_view key) {
        if (input.keyDown(key) && std::find(down.begin(), down.end(), key) == down.end()) down.emplace_back(key);
    };
    for (KeyButton* b : keyButtons_) {
        if (!b->isActiveAndEnabled()) continue;
        if (b->isDefault)
            for (std::string_view k : kDefaultButtonKeys) wentDown(k);
        for (const std::string& k : b->keys) wentDown(k);
    }
    for (const std::string& key : down) {
        // Looked up key by key, so a panel opened by one key's handler already blocks the next
        // key.
        KeyButton* b = keyButtonFor(engine, key);
        if (!b) continue;
        // `keyButtonFor` returns no button without a `RectTransform`, so the pointer needs no
        // check.
        KeyPress press{b->object().handle(), b->getComponent<RectTransform>()->screenCenter(), keyFinger(key)};
        PointerEvent e;
        e.fingerId = press.fingerId;
        e.position = press.position;
        // Read before the calls, since a handler may destroy the button.
        const bool hold = b->hold;
        deliver(&b->object(), [&](Component& c) { c.onPointerEnter(e); });
        deliver(&b->object(), [&](Component& c) { c.onPointerDown(e); });
        if (!hold)
            tapsToLift_.push_back(press);
        else if (auto [it, fresh] = held_.emplace(key, press); !fresh)
            it->second = press;
    }
    for (auto it = held_.begin(); it != held_.end();) {
        if (input.keyUp(it->first)) {
            // Copied and erased before the lift, so handlers run with the entry already gone and
            // the iterator past it.
            const KeyPress press = it->second;
            it = held_.erase(it);
            lift(engine, press);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
