/*
 * Works out the elements that are seen, bottom first, for both drawing and hit testing. It sorts
 * the shown top-level canvases, gathers each one's shown graphics and notes the last open modal
 * met on the way. Without a modal the lists are simply joined; with one, the canvases below it are
 * dropped and its own is cut down to the panel's elements.
 */
#include "platform/ui/ui_layers.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/ui/draw_order.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace platform {

void ModalPanel::describe(ClassBuilder<ModalPanel>& c) { c.field("shade", &ModalPanel::shade); }

namespace {

bool nestedCanvas(const Canvas& c) {
    for (SceneObject* o = c.object().parent(); o; o = o->parent())
        if (o->getComponent<Canvas>()) return true;
    return false;
}

bool shown(const Component& c) { return c.isActiveAndEnabled() && !c.object().isBeingDestroyed(); }

// Starts at the graphic's own object and returns the nearest open panel; a closed one is passed
// over and the search goes on upward.
const ModalPanel* modalAbove(const Graphic& g) {
    for (const SceneObject* o = &g.object(); o; o = o->parent())
        if (auto* m = o->getComponent<ModalPanel>(); m && shown(*m)) return m;
    return nullptr;
}

}  // namespace

UiLayers uiLayers(const Engine& engine) {
    std::vector<Canvas*> canvases;
    if (const UiSystem* ui = engine.system<UiSystem>())
        for (Canvas* canvas : ui->canvases())
            if (shown(*canvas) && !nestedCanvas(*canvas)) canvases.push_back(canvas);
    // Stable, so canvases with equal orders keep the order in which the system lists them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });

    // Each canvas's elements in order, and the topmost open modal: the last one met.
    std::vector<std::vector<Graphic*>> perCanvas;
    std::size_t modalCanvas = 0;
    const ModalPanel* top = nullptr;
    for (Canvas* canvas : canvases) {
        auto& list = perCanvas.emplace_back();
        for (Graphic* g : graphicsInDrawOrder(*canvas)) {
            if (!shown(*g)) continue;
            list.push_back(g);
            // A panel is found only through its shown graphics, so one without any neither hides
            // nor shades anything. Lists are walked bottom to top, so a later find replaces an
            // earlier one.
            if (const ModalPanel* m = modalAbove(*g)) {
                top = m;
                modalCanvas = perCanvas.size() - 1;
            }
        }
    }

    UiLayers layers;
    // Both lists grow together, which keeps each element and its canvas at the same index.
    auto addAll = [&](std::size_t i) {
        for (Graphic* g : perCanvas[i]) {
            layers.elements.push_back(g);
            layers.canvases.push_back(canvases[i]);
        }
    };
    if (!top) {
        for (std::size_t i = 0; i < perCanvas.size(); ++i) addAll(i);
        return layers;
    }
    // Up to the modal's canvas only the modal shows, above its shade; the canvases
    // over it draw as usual.
    layers.modal = top;
    // With canvases 0, 1 and 2 and the modal on 1, nothing of 0 is added, 1 gives only what lies
    // under the panel's object, and 2 follows whole.
    for (Graphic* g : perCanvas[modalCanvas]) {
        const SceneObject* panel = &top->object();
        bool inside = false;
        for (const SceneObject* o = &g->object(); o && !inside; o = o->parent()) inside = o == panel;
        if (inside) {
            layers.elements.push_back(g);
            layers.canvases.push_back(canvases[modalCanvas]);
        }
    }
    for (std::size_t i = modalCanvas + 1; i < perCanvas.size(); ++i) addAll(i);
    return layers;
}

}  // namespace platform
