#pragma once
// What the two slow-motion zones share: which collider is the car, the easing step,
// and handing the view between the chase camera and the smooth-follow camera.
#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/smooth_follow.h"
#include "platform/vehicle/vehicle_controller.h"

namespace slowmo {

// The car's own collider: the one on the object tagged "Player" (its parts are not).
inline bool isCar(const platform::Collider& c) { return c.object().compareTag("Player"); }

// a + (b - a) * t, with t kept within [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Slow motion shows the car from the smooth-follow camera; normal play from the chase camera.
inline void showSlowMotionView(const platform::Handle<platform::SmoothFollow>& smooth,
                               const platform::Handle<platform::ChaseCamera>& chase, bool slow) {
    if (smooth) smooth->setEnabled(slow);
    if (chase) chase->setEnabled(!slow);
}

// A zone's car left empty in the scene (it holds every car of the garage and keeps one)
// becomes the car kept for the mission.
inline void takePlayerCar(platform::Engine& engine, platform::Handle<platform::VehicleController>& vehicle) {
    if (vehicle) return;
    if (platform::VehicleController* car = platform::findPlayerVehicle(engine))
        vehicle = car->handleAs<platform::VehicleController>();
}

inline float speedOf(const platform::Handle<platform::VehicleController>& vehicle) {
    return vehicle ? vehicle->speed() : 0.0f;
}

}  // namespace slowmo
