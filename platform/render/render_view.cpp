#include "platform/render/render_view.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/transform.h"

namespace platform {

Mat4 glViewMatrix(const Vec3& position, const Quat& rotation) {
    // Inverse of the eye's pose gives left-handed eye space (looking down +z); flipping
    // z turns it into OpenGL's right-handed one looking down -z.
    const Mat4 worldToEye = glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(Mat4(1.0f), -position);
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * worldToEye;
}

Mat4 glViewMatrix(const Transform& eye) { return glViewMatrix(eye.position(), eye.rotation()); }

Mat4 glPerspective(float fovDegrees, float aspect, float nearClip, float farClip) {
    return glm::perspective(glm::radians(fovDegrees), aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}

Mat4 glOrthographic(float halfWidth, float halfHeight, float nearClip, float farClip) {
    return glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClip, farClip);
}

Mat4 sunViewProjection(const Vec3& sunDirection, const Vec3& focus, float halfSize, int mapSize) {
    const Vec3 dir = glm::normalize(sunDirection);
    // A straight-down sun has no yaw to speak of; any "up" that is not parallel works.
    const Vec3 up = std::abs(dir.y) > 0.99f ? kForward : kUp;
    const Vec3 right = glm::normalize(glm::cross(up, dir));  // left-handed: up x forward = right
    const Vec3 trueUp = glm::cross(dir, right);
    const glm::mat3 basis(right, trueUp, dir);
    const Quat rotation = glm::quat_cast(basis);
    // Far enough up the sun's ray to take in tall hazards beside the covered square.
    const float reach = halfSize * 2.5f;
    // Snap the focus to texel steps in the sun's own plane.
    const float texel = 2 * halfSize / static_cast<float>(mapSize > 0 ? mapSize : 1);
    Vec3 local = glm::conjugate(rotation) * focus;
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    const Vec3 snapped = rotation * local;
    const Mat4 view = glViewMatrix(snapped - dir * reach, rotation);
    return glOrthographic(halfSize, halfSize, 0.1f, reach * 2) * view;
}

}  // namespace platform
