#pragma once
// Body damage of one part of a car: on each processed contact point it first raises
// its contact event, then pushes the mesh's vertices near the point inward in
// proportion to the impact, within limits. Its structural damage in [0, 1] follows how
// far the mesh has been pushed. Hood and boot first swing open on a hinge, then break
// away; a part that has come off has no parent any more.
#include <functional>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class DeformablePart : public Component {
    STUNT_COMPONENT(DeformablePart)
public:
    static void describe(ClassBuilder<DeformablePart>& c);

    using ContactHandler = std::function<void(const Vec3& point)>;
    using SubscriptionId = int;

    // Called once per processed contact point, before the mesh deforms.
    SubscriptionId subscribeContact(ContactHandler handler);
    void unsubscribeContact(SubscriptionId id);

    float structuralDamage() const { return damage_; }
    // For tests and tools: sets the damage figure directly.
    void setStructuralDamage(float damage);
    // Whether the part still has a mesh to deform.
    bool hasMesh() const;

protected:
    void raiseContact(const Vec3& point);
    float damage_ = 0;

private:
    struct Subscription {
        SubscriptionId id;
        ContactHandler handler;
    };
    std::vector<Subscription> subscriptions_;
    SubscriptionId nextId_ = 1;
};

}  // namespace platform
