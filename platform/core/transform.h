#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values
// are derived through the parent chain on demand.
#include <cstdint>

#include "platform/core/math.h"

namespace platform {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(quatFromEuler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    // Moves by `delta` in the object's own axes.
    void translateLocal(const Vec3& delta) {
        Vec3 p;
        Quat r;
        worldPose(&p, &r, nullptr);  // one walk up the parents for both
        setPosition(p + r * delta);
    }

    // Rises whenever code sets this transform, so physics can tell a teleport from
    // its own motion.
    std::uint64_t version() const { return version_; }

    // Rises whenever code on this thread sets any transform or gives an object another
    // parent: while it stands still, no world pose made on this thread has changed, and
    // physics need not look at each of its objects.
    static std::uint64_t changesOnThisThread() { return changes_; }
    static void noteParentChanged() { ++changes_; }

    // Position, rotation and scale in the world at once; any may be null.
    void worldPose(Vec3* position, Quat* rotation, Vec3* scale) const;

private:
    Transform* parentTransform() const;

    SceneObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t version_ = 0;
    static inline thread_local std::uint64_t changes_ = 0;
};

}  // namespace platform
