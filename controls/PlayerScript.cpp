/*
 * Each frame measures how far the car is from the waypoint at currentWaypoint and moves the index
 * on when it is near enough. onFirstFrame must have stored the route's handle first; until then
 * onFrame returns without touching the counters.
 */
#include "controls/PlayerScript.h"

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

void PlayerScript::describe(platform::ClassBuilder<PlayerScript>& c) {
    // After the level set-up, which removes the other levels' routes.
    c.order(10)
        .field("currentWaypoint", &PlayerScript::currentWaypoint)
        .field("lap", &PlayerScript::lap)
        .field("totalWaypointPassed", &PlayerScript::totalWaypointPassed)
        .field("nextWaypointPassRadius", &PlayerScript::nextWaypointPassRadius)
        .field("ignoreWaypointNow", &PlayerScript::ignoreWaypointNow);
}

void PlayerScript::onFirstFrame() {
    if (platform::WaypointContainer* route = engine().services().get<platform::Routes>().current())
        waypointsContainer = route->handleAs<platform::WaypointContainer>();
}

void PlayerScript::onFrame() {
    // A scene without a route, or with an empty one, has nothing to follow.
    const platform::WaypointContainer* route = waypointsContainer.get();
    if (!route) return;
    const int count = route->count();
    if (count == 0) return;
    // An index outside the route restarts at its first point, leaving lap and the total alone.
    if (currentWaypoint < 0 || currentWaypoint >= count) currentWaypoint = 0;
    platform::Vec3 next = route->position(currentWaypoint);
    next.y = transform().position().y;  // height never counts
    currentDistance = glm::length(transform().inverseTransformPoint(next));
    if (currentDistance < static_cast<float>(nextWaypointPassRadius)) {
        ++currentWaypoint;
        ++totalWaypointPassed;
        // On a route of 5, passing index 4 gives 5, so the index returns to 0 and lap 1 becomes 2;
        // totalWaypointPassed keeps growing.
        if (currentWaypoint >= count) {
            currentWaypoint = 0;
            ++lap;
        }
    }
}
