#pragma once
// The matrices of the frame in OpenGL's conventions (the camera it is seen through is
// `findMainCamera`, platform/render/camera.h).
// Our world is left-handed (x right, y up, z forward); OpenGL's eye space looks down
// -z. The mirror between them lives in these matrices and nowhere else.
#include "platform/core/math.h"

namespace platform {

class Transform;

// World to OpenGL eye space for an eye at `position` turned by `rotation` (scale is
// ignored: a camera is a point of view).
Mat4 glViewMatrix(const Vec3& position, const Quat& rotation);
Mat4 glViewMatrix(const Transform& eye);
// Perspective with a vertical field of view in degrees, OpenGL clip space.
Mat4 glPerspective(float fovDegrees, float aspect, float nearClip, float farClip);
// An orthographic box around the eye: for the sun's shadow map.
Mat4 glOrthographic(float halfWidth, float halfHeight, float nearClip, float farClip);

// The sun's view and projection that cover a square of `halfSize` metres around
// `focus`, snapped to whole shadow-map texels so shadows do not shimmer as the
// camera moves.
Mat4 sunViewProjection(const Vec3& sunDirection, const Vec3& focus, float halfSize, int mapSize);

}  // namespace platform
