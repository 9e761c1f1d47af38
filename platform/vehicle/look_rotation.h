#pragma once
// The rotation that points an object's forward axis along a direction, kept level
// (no roll), in the game's Euler convention: a camera looking at what it follows.
#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace platform {

inline Quat lookRotation(const Vec3& direction, const Quat& fallback = Quat(1, 0, 0, 0)) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return fallback;
    const Vec3 d = direction / len;
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    // A positive pitch looks down.
    const float pitch = glm::degrees(std::asin(std::clamp(-d.y, -1.0f, 1.0f)));
    return quatFromEuler({pitch, yaw, 0});
}

// The share of the way to its goal a damped follower covers in `dt`: the same motion
// whatever the frame rate.
inline float dampingFactor(float damping, float dt) { return damping <= 0 ? 1.0f : 1.0f - std::exp(-damping * dt); }

}  // namespace platform
