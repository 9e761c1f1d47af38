/*
 * Walks a course's waypoints and picks the route in use. Counting, listing and lookup by index all
 * go through forEachPoint, so they agree on which points exist and in what order. Containers join
 * the shared Routes service when enabled and leave it when disabled, and Routes::current searches
 * that list.
 */
#include "platform/vehicle/waypoints.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace platform {

void WaypointContainer::describe(ClassBuilder<WaypointContainer>& c) {
    c.field("waypoints", &WaypointContainer::waypoints);
}

// A non-empty list replaces the children completely, even if every object in it is gone. Skipped
// objects take no index, so later points move down by one.
template <class Fn>
void WaypointContainer::forEachPoint(Fn&& fn) const {
    if (!waypoints.empty()) {
        for (const auto& h : waypoints)
            if (SceneObject* o = h.get(); o && !o->isBeingDestroyed())
                if (!fn(o)) return;
        return;
    }
    for (const auto& child : object().children())
        if (!child->isBeingDestroyed())
            if (!fn(child.get())) return;
}

std::vector<SceneObject*> WaypointContainer::points() const {
    std::vector<SceneObject*> out;
    forEachPoint([&](SceneObject* o) {
        out.push_back(o);
        return true;
    });
    return out;
}

int WaypointContainer::count() const {
    int n = 0;
    forEachPoint([&](SceneObject*) {
        ++n;
        return true;
    });
    return n;
}

SceneObject* WaypointContainer::at(int index) const {
    SceneObject* found = nullptr;
    if (index < 0) return found;
    forEachPoint([&](SceneObject* o) {
        // Counts down over live points: for index 2 it passes two points, then takes the third at
        // 0.
        if (index-- > 0) return true;
        found = o;
        return false;
    });
    return found;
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
