/*
 * Names the fields of the colliders, rigid bodies and hinge joints for their class descriptions,
 * with checks on sizes, axes and mass. Each collider's describe first adds the shared collider
 * fields through describeCollider, then its own. A rigid body's frozen axes arrive as names, which
 * onCreated turns into the constraint bits the physics reads. Two lookups over the scene tree
 * complete it: the body a collider moves with, and whether an object still has a working hinge.
 */
#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"

namespace platform {

RigidBody* Collider::attachedBody() const { return object().getComponentInParent<RigidBody>(); }

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    describeCollider(c);
    // A check returns an empty string when the values pass, otherwise a phrase for what was
    // expected. Zero passes: a size of (1, 0, 1) is accepted, (1, -1, 1) is not.
    c.field("size", &BoxCollider::size).check([](const BoxCollider& b) {
        return b.size.x >= 0 && b.size.y >= 0 && b.size.z >= 0 ? "" : "a size that is not negative";
    });
}
void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    describeCollider(c);
    c.field("radius", &SphereCollider::radius).check([](const SphereCollider& s) {
        return s.radius >= 0 ? "" : "a radius that is not negative";
    });
}
void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    describeCollider(c);
    c.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("axis", &CapsuleCollider::axis)
        .check([](const CapsuleCollider& s) -> std::string {
            // Sizes are tested before the axis, so with both wrong only the sizes are reported.
            if (s.radius < 0 || s.height < 0) return "a radius and height that are not negative";
            return s.axis == "x" || s.axis == "y" || s.axis == "z" ? "" : "an axis \"x\", \"y\" or \"z\"";
        });
}
void CylinderCollider::describe(ClassBuilder<CylinderCollider>& c) {
    describeCollider(c);
    c.field("radius", &CylinderCollider::radius)
        .field("height", &CylinderCollider::height)
        .field("axis", &CylinderCollider::axis)
        .check([](const CylinderCollider& s) -> std::string {
            if (s.radius < 0 || s.height < 0) return "a radius and height that are not negative";
            return s.axis == "x" || s.axis == "y" || s.axis == "z" ? "" : "an axis \"x\", \"y\" or \"z\"";
        });
}
void ConvexHullCollider::describe(ClassBuilder<ConvexHullCollider>& c) { describeCollider(c); }
void MeshCollider::describe(ClassBuilder<MeshCollider>& c) { describeCollider(c); }

void RigidBody::describe(ClassBuilder<RigidBody>& c) {
    c.field("mass", &RigidBody::mass)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("linearDamping", &RigidBody::linearDamping)
        .field("angularDamping", &RigidBody::angularDamping)
        .field("centerOfMass", &RigidBody::centerOfMass)
        .field("debris", &RigidBody::debris)
        .field("freeze", &RigidBody::freeze_)
        .check([](const RigidBody& b) { return b.mass >= 0 ? "" : "a mass that is not negative"; });
}

// Starts from the bits already set, because setConstraints replaces the whole mask and would drop
// them otherwise. Names are OR-ed in, so a repeated one does no harm: "rotationX" and "rotationZ"
// add 8 and 32, giving 40 from an empty mask. An unknown name is logged and skipped, and the rest
// still apply.
void RigidBody::onCreated() {
    static const std::pair<const char*, std::uint32_t> names[] = {
        {"positionX", kFreezePositionX}, {"positionY", kFreezePositionY}, {"positionZ", kFreezePositionZ},
        {"rotationX", kFreezeRotationX}, {"rotationY", kFreezeRotationY}, {"rotationZ", kFreezeRotationZ}};
    std::uint32_t mask = constraints_;
    for (const std::string& axis : freeze_) {
        bool known = false;
        for (auto& [name, bit] : names)
            if (axis == name) mask |= bit, known = true;
        if (!known)
            engine().log().warn("{}: RigidBody.freeze: \"{}\" is not one of positionX..Z, rotationX..Z",
                                object().path(), axis);
    }
    // Raises the change count even when no axis is named.
    setConstraints(mask);
}

void HingeJoint::describe(ClassBuilder<HingeJoint>& c) {
    c.field("connectedBody", &HingeJoint::connectedBody)
        .field("anchor", &HingeJoint::anchor)
        .field("axis", &HingeJoint::axis)
        .field("lowerLimit", &HingeJoint::lowerLimit)
        .field("upperLimit", &HingeJoint::upperLimit)
        .field("breakForce", &HingeJoint::breakForce);
}

// A broken joint can still be among the components until it is removed, so being present is not
// enough. The null test must come first, as the cast gives null for other kinds of component.
bool hasHingeJoint(const SceneObject& object) {
    for (auto& c : object.components())
        if (auto* h = dynamic_cast<HingeJoint*>(c.get()); h && !h->broken() && !h->object().isBeingDestroyed())
            return true;
    return false;
}

}  // namespace platform
