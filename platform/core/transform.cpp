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
    ++version_;
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    ++version_;
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    ++version_;
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m = m * glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Mat4 Transform::worldMatrix() const {
    const Transform* parent = parentTransform();
    return parent ? parent->worldMatrix() * localMatrix() : localMatrix();
}

Vec3 Transform::position() const {
    const Transform* parent = parentTransform();
    return parent ? parent->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    const Transform* parent = parentTransform();
    return parent ? parent->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    const Transform* parent = parentTransform();
    return parent ? parent->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& p) {
    const Transform* parent = parentTransform();
    setLocalPosition(parent ? parent->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
    const Transform* parent = parentTransform();
    setLocalRotation(parent ? glm::inverse(parent->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(worldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.0f));
}

}  // namespace platform
