/*
 * Lists a canvas's graphics in paint order, by plain hierarchy order or by a recursive walk that
 * sorts siblings by depth.
 */
#include "platform/ui/draw_order.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"

namespace platform {

namespace {

void collectBackToFront(const SceneObject& o, float depth, std::vector<Graphic*>& out) {
    // An inactive object drops its whole subtree.
    if (!o.activeInHierarchy()) return;
    // An object's own graphics go in before its children's, so they lie beneath them.
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back(g);
    struct Child {
        const SceneObject* object;
        float depth;
    };
    std::vector<Child> children;
    children.reserve(o.children().size());
    for (auto& child : o.children()) {
        // An object with no rectangle of its own stands where its parent stands.
        const auto* rect = child->getComponent<RectTransform>();
        children.push_back({child.get(), rect ? rect->screenDepth() : depth});
    }
    // Siblings at depths 5, 9 and 5 come out as 9, 5, 5, the two fives in hierarchy order.
    std::stable_sort(children.begin(), children.end(),
                     [](const Child& a, const Child& b) { return a.depth > b.depth; });
    for (const Child& c : children) collectBackToFront(*c.object, c.depth, out);
}

}  // namespace

std::vector<Graphic*> graphicsInDrawOrder(const Canvas& canvas) {
    // The negated test sends a NaN perspective down the flat path too.
    if (!(canvas.perspective > 0)) return canvas.object().getComponentsInChildren<Graphic>();
    std::vector<Graphic*> out;
    collectBackToFront(canvas.object(), 0, out);
    return out;
}

}  // namespace platform
