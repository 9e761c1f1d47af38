#pragma once
// Space conventions of the whole game: left-handed world, x right, y up, z forward.
// Euler angles are degrees: x = pitch, y = yaw, z = roll, applied roll first, then
// pitch, then yaw. A positive pitch looks down, a positive yaw turns right. Angles read
// back from a rotation are normalised to [0, 360). Only the renderer knows OpenGL's way.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

// Rotation from Euler degrees in the game's convention.
Quat quatFromEuler(const Vec3& eulerDegrees);
// Euler degrees of a rotation, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// An angle in degrees brought into [0, 360).
float normalizeAngle(float degrees);
// a + (b - a) * t with t clamped to [0, 1], the easing every game rule uses.
float lerpClamped(float a, float b, float t);
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t);
// Turns from a toward b by t along the shorter way round the circle.
float lerpAngle(float a, float b, float t);

}  // namespace platform
