#pragma once
// A body that moves: dynamic (pushed by forces and contacts) or kinematic (moved by its
// transform, as an animated hazard is). Constraints lock position along world axes and
// freeze rotation about them.
#include <cstdint>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

enum RigidBodyConstraints : std::uint32_t {
    kConstraintsNone = 0,
    kFreezePositionX = 1u << 0,
    kFreezePositionY = 1u << 1,
    kFreezePositionZ = 1u << 2,
    kFreezeRotationX = 1u << 3,
    kFreezeRotationY = 1u << 4,
    kFreezeRotationZ = 1u << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

class RigidBody : public Component {
    STUNT_COMPONENT(RigidBody)
public:
    static void describe(ClassBuilder<RigidBody>& c);

    float mass = 1;
    bool isKinematic = false;
    float linearDamping = 0.05f;
    float angularDamping = 0.1f;
    Vec3 centerOfMass{0, 0, 0};  // local offset; cars sit low so they land on their wheels
    float inertiaScale = 1;      // > 1 makes the body slower to tip over
    // A loose piece (a panel torn off a car): it falls, lies on the course and is swept
    // by what is animated, but meets no other moving body, so it can never pin a car.
    bool debris = false;

    std::uint32_t constraints() const { return constraints_; }
    // Replaces every constraint with `mask`.
    void setConstraints(std::uint32_t mask) {
        constraints_ = mask;
        ++changes_;
    }
    void freezeRotation(bool freeze) {
        setConstraints(freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~std::uint32_t(kFreezeRotation)));
    }

    // Velocities as the physics world last reported them (world space, m/s and rad/s);
    // setting them takes effect at the next step.
    Vec3 velocity{0, 0, 0};
    Vec3 angularVelocity{0, 0, 0};
    void setVelocity(const Vec3& v) {
        velocity = v;
        ++changes_;
    }
    void setAngularVelocity(const Vec3& w) {
        angularVelocity = w;
        ++changes_;
    }
    // A force for the next step, in newtons, at the centre of mass.
    void addForce(const Vec3& f) { pendingForce += f; }
    Vec3 pendingForce{0, 0, 0};

    // Rises with every change the physics world must pick up.
    std::uint64_t changes() const { return changes_; }

private:
    // Scene files list the frozen axes as names: "positionX", "rotationY", ...
    std::vector<std::string> freeze_;
    std::uint32_t constraints_ = kConstraintsNone;
    std::uint64_t changes_ = 0;

public:
    void onCreated() override;
};

}  // namespace platform
