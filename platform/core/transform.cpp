/*
 * Keeps a local pose and works out world values by walking up the parents at each request, with no
 * cached result to go stale. World setters turn their argument into the parent's space and end in
 * the local setters, so the change counters rise for them too. Deeply nested objects therefore pay
 * one step per ancestor for each world read.
 */
#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.h"

namespace platform {

Transform* Transform::parentTransform() const {
    SceneObject* parent = owner_.parent();
    return parent ? &parent->transform() : nullptr;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    // The first counter belongs to this transform, the second to the thread. Both rise even when
    // the new value equals the old.
    ++version_;
    ++changes_;
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    ++version_;
    ++changes_;
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    ++version_;
    ++changes_;
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m = m * glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

// The world pose is folded up the parent chain in place of 4x4 products: a frame runs
// thousands of these, and no scene skews a child through a turned, stretched parent.
void Transform::worldPose(Vec3* position, Quat* rotation, Vec3* scale) const {
    Vec3 p = localPosition_;
    Quat r = localRotation_;
    Vec3 k = localScale_;
    for (const Transform* t = parentTransform(); t; t = t->parentTransform()) {
        // Same order as localMatrix: scale, turn, then shift. A child at x 3 under an unturned
        // parent at x 10 with scale 2 lands at 10 + 2 * 3 = 16.
        p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
        r = t->localRotation_ * r;
        // Scales multiply axis by axis, whatever turn lies between parent and child.
        k = t->localScale_ * k;
    }
    if (position) *position = p;
    if (rotation) *rotation = r;
    if (scale) *scale = k;
}

Mat4 Transform::worldMatrix() const {
    Vec3 p, k;
    Quat r;
    worldPose(&p, &r, &k);
    Mat4 m = glm::translate(Mat4(1.0f), p) * glm::mat4_cast(r);
    return glm::scale(m, k);
}

Vec3 Transform::position() const {
    Vec3 p;
    worldPose(&p, nullptr, nullptr);
    return p;
}

Quat Transform::rotation() const {
    Quat r;
    worldPose(nullptr, &r, nullptr);
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 k;
    worldPose(nullptr, nullptr, &k);
    return k;
}

void Transform::setPosition(const Vec3& p) {
    const Transform* parent = parentTransform();
    setLocalPosition(parent ? parent->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
    const Transform* parent = parentTransform();
    // The fold computes parent * local, so the parent's turn is taken off on the left to make the
    // result q.
    setLocalRotation(parent ? glm::inverse(parent->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    Vec3 p, k;
    Quat r;
    worldPose(&p, &r, &k);
    return p + r * (k * local);
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    Vec3 p, k;
    Quat r;
    worldPose(&p, &r, &k);
    // Undoes transformPoint in reverse: shift, turn, then scale. With the parent above, x 16 gives
    // (16 - 10) / 2 = 3.
    const Vec3 unrotated = glm::inverse(r) * (world - p);
    // A zero scale flattens the object; points in it map to its plane.
    auto divide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {divide(unrotated.x, k.x), divide(unrotated.y, k.y), divide(unrotated.z, k.z)};
}

}  // namespace platform
