/*
 * Turns the touches of a frame into pointer events on UI objects. Each touch is hit-tested against
 * the drawn elements, and the nearest ancestor that wants the pointer becomes the receiver. Per
 * finger it remembers the object pressed and the object it is over, so that moves give enter and
 * exit, and the release goes back to the object that was pressed. Both are kept as handles, since
 * an object may be gone before the finger lifts.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/input/input_model.h"
#include "platform/ui/controls.h"
#include "platform/ui/draw_order.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layers.h"

namespace platform {

namespace {

bool wantsPointer(const SceneObject& o) {
    return std::any_of(o.components().begin(), o.components().end(),
                       [](auto& c) { return c->receivesPointer() && c->isActiveAndEnabled(); });
}

// Only ancestors of the hit element are tried, so an element that nobody answers for still blocks
// what lies beneath it.
SceneObject* receiverFor(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->parent())
        if (wantsPointer(*o)) return o;
    return nullptr;
}

template <class Fn>
void deliver(SceneObject* target, Fn&& fn) {
    if (!target) return;
    // Handlers may add or destroy components; walk a copy.
    std::vector<Handle<Component>> list;
    for (auto& c : target->components()) list.push_back(c->handle());
    // Each handle is resolved and checked just before its call, because an earlier handler may
    // have destroyed or disabled that component; components added meanwhile don't get this event.
    for (auto& h : list)
        if (Component* c = h.get(); c && c->receivesPointer() && c->isActiveAndEnabled()) fn(*c);
}

}  // namespace

void UiSystem::onComponentAdded(Component& c) { canvases_.add(c); }
void UiSystem::onComponentRemoved(Component& c) { canvases_.remove(c); }

SceneObject* UiSystem::hitAt(Engine& engine, Vec2 p) {
    // What is drawn is what is hit: the topmost element seen there, and under an open
    // modal panel nothing but the panel (and any layer above it). A canvas in depth
    // lists its nearest elements last, so the front one wins.
    const UiLayers layers = uiLayers(engine);
    for (auto it = layers.elements.rbegin(); it != layers.elements.rend(); ++it) {
        Graphic* g = *it;
        // Skipped, not stopped at, so the touch falls through to the elements drawn beneath.
        if (!g->raycastTarget) continue;
        auto* rect = g->getComponent<RectTransform>();
        if (rect && rect->contains(p) && (!g->hideBackFace || rect->facesViewer())) return &g->object();
    }
    return nullptr;
}

SceneObject* UiSystem::receiverAt(Engine& engine, Vec2 p) { return receiverFor(hitAt(engine, p)); }

void UiSystem::onInput(Engine& engine) {
    for (const Touch& t : engine.services().get<platform::InputModel>().touches()) {
        PointerEvent e;
        e.fingerId = t.fingerId;
        e.position = t.position;
        // Creates an empty record for an unknown finger, so a move without a beginning still gives
        // enter and exit but has no pressed object.
        Finger& f = fingers_[t.fingerId];
        switch (t.phase) {
            case TouchPhase::Began: {
                SceneObject* target = receiverAt(engine, t.position);
                // Recorded before any handler runs, so the press is remembered whatever the
                // handlers do.
                f.pressed = target ? target->handle() : Handle<SceneObject>();
                f.over = f.pressed;
                deliver(target, [&](Component& c) { c.onPointerEnter(e); });
                deliver(target, [&](Component& c) { c.onPointerDown(e); });
                break;
            }
            case TouchPhase::Moved: {
                SceneObject* target = receiverAt(engine, t.position);
                // Compares receivers, not hit elements: sliding from a button's label to its
                // picture sends nothing when the button receives for both. `pressed` is left
                // alone, so a finger may slide off and come back before release.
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
                // True only for a real release over the same receiver. A cancelled touch never
                // counts, and the null check keeps a touch that began and ended over nothing from
                // matching null with null.
                e.overPressedObject = t.phase == TouchPhase::Ended && target && target == f.pressed.get();
                // Up goes to the pressed object even when the finger has left it, and comes before
                // the exit.
                deliver(f.pressed.get(), [&](Component& c) { c.onPointerUp(e); });
                deliver(f.over.get(), [&](Component& c) { c.onPointerExit(e); });
                // A later touch that reuses this id starts with an empty record; `f` is invalid
                // from here on.
                fingers_.erase(t.fingerId);
                break;
            }
            case TouchPhase::Stationary:
                break;
        }
    }
}

}  // namespace platform
