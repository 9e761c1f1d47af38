#pragma once
// Follows the car it sits on along the course's route: which waypoint comes next, how
// far off it lies (height left out), how many have been passed and which lap this is.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/vehicle/waypoints.h"

class PlayerScript : public platform::Component {
    STUNT_COMPONENT(PlayerScript)
public:
    static void describe(platform::ClassBuilder<PlayerScript>& c);

    int currentWaypoint = 0;  // from 0, the next one to reach
    int lap = 1;
    int totalWaypointPassed = 0;
    int nextWaypointPassRadius = 40;  // passed when nearer than this
    bool ignoreWaypointNow = false;
    float currentDistance = 0;

    platform::WaypointContainer* container() const { return waypointsContainer.get(); }

    void onFirstFrame() override;
    void onFrame() override;

private:
    platform::Handle<platform::WaypointContainer> waypointsContainer;
};
