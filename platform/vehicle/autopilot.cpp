#include "platform/vehicle/autopilot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/waypoints.h"

namespace platform {

void WaypointSpeed::describe(ClassBuilder<WaypointSpeed>& c) {
    c.field("kmh", &WaypointSpeed::kmh).check([](const WaypointSpeed& w) {
        return w.kmh >= 0 ? "" : "a speed that is not negative";
    });
}

void Autopilot::describe(ClassBuilder<Autopilot>& c) {
    c.field("vehicle", &Autopilot::vehicle)
        .field("route", &Autopilot::route)
        .field("cruiseKmh", &Autopilot::cruiseKmh)
        .field("reachRadius", &Autopilot::reachRadius)
        .field("fullLockDegrees", &Autopilot::fullLockDegrees)
        .field("useBoost", &Autopilot::useBoost)
        .field("keepLane", &Autopilot::keepLane)
        .field("laneOffset", &Autopilot::laneOffset)
        .check([](const Autopilot& a) -> std::string {
            // Beyond these the steering and the speed governor have no sense left.
            if (std::abs(a.laneOffset) > kWidestLane)
                return fmt::format("a laneOffset from -{0} to {0} metres", kWidestLane);
            if (!(a.cruiseKmh >= 0 && a.cruiseKmh <= 1000)) return "a cruiseKmh from 0 to 1000";
            if (!(a.reachRadius > 0 && a.reachRadius <= 1000)) return "a reachRadius above 0, up to 1000 metres";
            if (!(a.fullLockDegrees > 0 && a.fullLockDegrees <= 180)) return "a fullLockDegrees above 0, up to 180";
            return "";
        });
}

VehicleController* Autopilot::car() {
    if (!vehicle)
        if (VehicleController* player = findPlayerVehicle(engine())) vehicle = player->handleAs<VehicleController>();
    return vehicle.get();
}

WaypointContainer* Autopilot::course() {
    if (!route)
        if (auto* c = engine().findComponent<WaypointContainer>()) route = c->handleAs<WaypointContainer>();
    return route.get();
}

void Autopilot::onEnabled() {
    next_ = 0;
    points_.clear();
    target_ = cruiseKmh;
}

void Autopilot::onFrame() {
    VehicleController* driven = car();
    WaypointContainer* path = course();
    if (!driven || !path || !driven->canControl) return;
    // The route is read once; waypoints do not come and go during a drive.
    if (points_.empty() || route_ != path) {
        points_ = path->points();
        route_ = path;
    }
    const std::vector<SceneObject*>& points = points_;
    if (points.empty()) return;

    const Transform& t = driven->transform();
    const Vec3 pos = t.position();
    // Pass every waypoint that is near or already behind the car.
    while (next_ < static_cast<int>(points.size())) {
        const Vec3 local =
            glm::inverse(t.rotation()) * (points[static_cast<std::size_t>(next_)]->transform().position() - pos);
        const float flat = std::hypot(local.x, local.z);
        if (flat > reachRadius && local.z > 0) break;
        if (auto* hint = points[static_cast<std::size_t>(next_)]->getComponent<WaypointSpeed>()) target_ = hint->kmh;
        ++next_;
    }
    if (next_ >= static_cast<int>(points.size())) {
        // Past the last waypoint: roll on straight into the finish.
        driven->steerInput = 0;
        driven->throttleInput = driven->speed() < target_ ? 0.6f : 0.0f;
        driven->brakeInput = 0;
        driven->boostInput = 1;
        return;
    }
    const SceneObject* aim = points[static_cast<std::size_t>(next_)];
    if (auto* hint = aim->getComponent<WaypointSpeed>(); hint && next_ == 0) target_ = hint->kmh;
    Vec3 goal = aim->transform().position();
    if (keepLane) {
        // The route's own line runs through its container; the lane lies beside it.
        const Transform& line = path->transform();
        Vec3 across = line.inverseTransformPoint(goal);
        across.x = laneOffset;
        goal = line.transformPoint(across);
    }
    const Vec3 local = glm::inverse(t.rotation()) * (goal - pos);
    const float angle = glm::degrees(std::atan2(local.x, std::max(local.z, 0.01f)));
    driven->steerInput = std::clamp(angle / fullLockDegrees, -1.0f, 1.0f);

    const float speed = driven->speed();
    if (speed < target_) {
        driven->throttleInput = 1;
        driven->brakeInput = 0;
    } else if (speed > target_ + 8) {
        driven->throttleInput = 0;
        driven->brakeInput = 0.6f;
    } else {
        driven->throttleInput = 0.3f;
        driven->brakeInput = 0;
    }
    driven->handbrakeInput = 0;
    driven->boostInput = useBoost && speed < target_ - 15 && driven->NoS > 20 ? 2.5f : 1.0f;
}

}  // namespace platform
