#pragma once
// A hinge between this object's body and another body (or the world): a hood or a
// boot lid swinging open before it breaks away.
#include <limits>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

class RigidBody;
class SceneObject;

class HingeJoint : public Component {
    STUNT_COMPONENT(HingeJoint)
public:
    static void describe(ClassBuilder<HingeJoint>& c);

    Handle<RigidBody> connectedBody;  // empty: hinged to the world
    Vec3 anchor{0, 0, 0};             // local to this object
    Vec3 axis{1, 0, 0};               // local to this object
    float lowerLimit = -70;           // degrees
    float upperLimit = 70;
    // Impulse per step (N*s) above which the joint breaks; infinity never breaks.
    float breakForce = std::numeric_limits<float>::infinity();

    bool broken() const { return broken_; }
    // The physics world breaks the joint; the component then removes itself.
    void markBroken() { broken_ = true; }

private:
    bool broken_ = false;
};

// Whether the object carries a hinge joint that still holds.
bool hasHingeJoint(const SceneObject& object);

}  // namespace platform
