#pragma once
// The course's route as an ordered list of waypoints: the objects listed in
// `waypoints`, or, when the list is empty, the container's children in their order.
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/members.h"

namespace platform {

class WaypointContainer : public Component {
    STUNT_COMPONENT(WaypointContainer)
public:
    static void describe(ClassBuilder<WaypointContainer>& c);

    std::vector<Handle<SceneObject>> waypoints;

    // The waypoints in route order; removed objects are left out.
    std::vector<SceneObject*> points() const;
    // Every frame asks both of these, so they walk the route without making a list.
    int count() const;
    // Null when `index` is outside [0, count).
    SceneObject* at(int index) const;
    // World position of waypoint `index`; the container's own position when there is
    // no such waypoint.
    Vec3 position(int index) const;

    void onEnabled() override;
    void onDisabled() override;

private:
    // Calls `fn` with each waypoint in order until it returns false.
    template <class Fn>
    void forEachPoint(Fn&& fn) const;
};

// The routes that are up (enabled on an active object), in frame order: a run-wide
// service the routes join and leave themselves.
class Routes {
public:
    Members<WaypointContainer> up;
    // The first route that is up and not being removed; null when there is none.
    WaypointContainer* current() const;
};

}  // namespace platform
