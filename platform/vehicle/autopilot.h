#pragma once
// A driver for tests and demos: follows the course's waypoints, holding the speed each
// stretch asks for (fast enough for the gates before a jump), and leaves the car alone
// once something else has taken control (the finish brakes it to rest).
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {

class VehicleController;
class WaypointContainer;

// On a waypoint: the speed the autopilot holds from there on, in km/h.
class WaypointSpeed : public Component {
    STUNT_COMPONENT(WaypointSpeed)
public:
    static void describe(ClassBuilder<WaypointSpeed>& c);
    float kmh = 80;
};

class Autopilot : public Component {
    STUNT_COMPONENT(Autopilot)
public:
    // The farthest a kept lane may lie from the course's middle line, in metres.
    static constexpr float kWidestLane = 50;
    static void describe(ClassBuilder<Autopilot>& c);

    // The car it drives; the object tagged "Player" when empty.
    Handle<VehicleController> vehicle;
    // The route; the first waypoint container in the scene when empty.
    Handle<WaypointContainer> route;
    float cruiseKmh = 80;
    // A waypoint counts as reached inside this radius, or once it is behind the car.
    float reachRadius = 6;
    // Full steering lock at this angle off the line to the next waypoint.
    float fullLockDegrees = 30;
    // Holds nitro for stretches that ask for more speed than the car has.
    bool useBoost = true;
    // A reckless driver for crash tests: keeps to a lane this many metres right of the
    // route's line and ignores the detours the route makes around hazards.
    bool keepLane = false;
    float laneOffset = 0;

    int nextWaypoint() const { return next_; }
    float targetKmh() const { return target_; }

    void onEnabled() override;
    void onFrame() override;

private:
    VehicleController* car();
    WaypointContainer* course();
    int next_ = 0;
    float target_ = 0;
    std::vector<SceneObject*> points_;
    const WaypointContainer* route_ = nullptr;
};

}  // namespace platform
