/*
 * Converts between Euler degrees and quaternions and blends values with a clamped t. quatFromEuler
 * and eulerFromQuat must keep the same axis order, since the second undoes the first by reading
 * single matrix entries.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace platform {

Quat quatFromEuler(const Vec3& e) {
    const Quat yaw = glm::angleAxis(glm::radians(e.y), kUp);
    const Quat pitch = glm::angleAxis(glm::radians(e.x), kRight);
    const Quat roll = glm::angleAxis(glm::radians(e.z), kForward);
    return yaw * pitch * roll;
}

float normalizeAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle such as -1e-9 rounds to exactly 360 after the addition, which would
    // fall outside the range.
    if (a >= 360.0f) a -= 360.0f;
    return a + 0.0f;  // -0 reads back as 0
}

Vec3 eulerFromQuat(const Quat& q) {
    // R = Ryaw * Rpitch * Rroll; read the angles off the matrix columns.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[col][row]
    // Rounding can push the entry slightly past 1, where asin would give NaN.
    const float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float pitch = std::asin(sinPitch);
    float yaw;
    float roll;
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll and yaw turn about the same axis.
        yaw = std::atan2(-m[0][2], m[0][0]);
        // Yaw has taken up the whole turn, so the rotation is kept though the original angles may
        // not be.
        roll = 0;
    }
    return {normalizeAngle(glm::degrees(pitch)), normalizeAngle(glm::degrees(yaw)), normalizeAngle(glm::degrees(roll))};
}

float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float lerpAngle(float a, float b, float t) {
    // From 350 to 10 the difference is -340, which becomes 20; halfway gives 360, as the result is
    // not normalised.
    float delta = std::fmod(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return a + delta * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace platform
