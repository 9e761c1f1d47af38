#include "platform/vehicle/waypoints.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace platform {

void WaypointContainer::describe(ClassBuilder<WaypointContainer>& c) {
    c.field("waypoints", &WaypointContainer::waypoints);
}

std::vector<SceneObject*> WaypointContainer::points() const {
    std::vector<SceneObject*> out;
    if (!waypoints.empty()) {
        for (const auto& h : waypoints)
            if (SceneObject* o = h.get(); o && !o->isBeingDestroyed()) out.push_back(o);
        return out;
    }
    for (const auto& child : object().children())
        if (!child->isBeingDestroyed()) out.push_back(child.get());
    return out;
}

SceneObject* WaypointContainer::at(int index) const {
    const auto list = points();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : nullptr;
}

Vec3 WaypointContainer::position(int index) const {
    if (SceneObject* o = at(index)) return o->transform().position();
    return transform().position();
}

void WaypointContainer::onEnabled() { engine().services().get<Routes>().up.add(*this); }
void WaypointContainer::onDisabled() { engine().services().get<Routes>().up.remove(*this); }

WaypointContainer* Routes::current() const {
    for (WaypointContainer* route : up)
        if (route->isActiveAndEnabled() && !route->object().isBeingDestroyed()) return route;
    return nullptr;
}

}  // namespace platform
