#pragma once
// A driver for tests and demos: follows the course's waypoints, holding the speed each
// stretch asks for (fast enough for the gates before a jump). Switched on, it takes the
// player's car; switched off, it leaves it to the player. It decides in its own frame,
// after the car has moved, and the car takes the decision at its next frame; once a
// game rule has taken the car (the finish brakes it to rest) it decides nothing more.
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/vehicle/vehicle_driver.h"

namespace platform {

class VehicleController;
class WaypointContainer;

// On a waypoint: the speed the autopilot holds from there on, in km/h.
class WaypointSpeed : public Component {
    STUNT_COMPONENT(WaypointSpeed)
public:
    static void describe(ClassBuilder<WaypointSpeed>& c);
    float kmh = 80;
    // Something that crosses the route ahead (a truck at a crossing), the point where it
    // crosses, and how close to that point it blocks the way: the autopilot waits
    // before the point until it would be clear when the car gets there.
    Handle<SceneObject> yieldTo;
    Vec3 yieldAt{0, 0, 0};
    float yieldRadius = 10;
};

class Autopilot : public Component, public VehicleDriver {
    STUNT_COMPONENT(Autopilot)
public:
    // The farthest a kept lane may lie from the course's middle line, in metres.
    static constexpr float kWidestLane = 50;
    static void describe(ClassBuilder<Autopilot>& c);

    // The car it drives; the object tagged "Player" when empty.
    Handle<VehicleController> vehicle;
    // The route; the first route that is up (see Routes) when empty.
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
    void onDisabled() override;
    void onFrame() override;
    void drive(VehicleInputs& inputs, float dt) override;
    void handOver(VehicleInputs& inputs) override;

private:
    VehicleController* car();
    // Takes the car when nobody drives it or the player does.
    void takeCar();
    // What it decided in its last frame, for the car's next one.
    InputChanges decided_;
    bool tookCar_ = false;
    WaypointContainer* course();
    int next_ = 0;
    float target_ = 0;
    // Whether a crossing ahead is blocked for a car arriving at `speed` km/h.
    bool mustYield(const Vec3& pos, float speed, float dt);
    std::vector<SceneObject*> points_;
    Vec3 lastCrosser_{0, 0, 0};
    const SceneObject* crosser_ = nullptr;
    const WaypointContainer* route_ = nullptr;
};

}  // namespace platform
