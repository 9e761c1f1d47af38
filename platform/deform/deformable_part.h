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
#include "platform/core/contact.h"
#include "platform/core/math.h"

namespace platform {

class MeshFilter;
class RigidBody;

class DeformablePart : public Component {
    STUNT_COMPONENT(DeformablePart)
public:
    static void describe(ClassBuilder<DeformablePart>& c);

    using ContactHandler = std::function<void(const Vec3& point)>;
    using SubscriptionId = int;

    // --- scene fields; lengths are in the part's own local units ---
    // Vertices closer than this to the contact point are pushed, the nearest most.
    float radius = 0.6f;
    // How far any vertex may ever move from where the model put it.
    float maxDisplacement = 0.15f;
    // Impacts up to this do not dent the body (kerb taps, resting contact).
    float minImpact = 2;
    // Push at the contact point per unit of impact above minImpact.
    float deformPerImpact = 0.02f;
    // The impact of a contact: the larger of impulse × impulseWeight (N·s) and
    // closing speed × speedWeight (m/s along the contact normal).
    float impulseWeight = 0.002f;
    float speedWeight = 1;
    // The share of the part's vertices that, pushed all the way to the limit, counts
    // as a wrecked part: dents stay local, so a whole part is never crushed evenly.
    float fullDamageShare = 0.3f;

    // Whether the part can come off the car at all.
    bool detachable = false;
    // A hood or boot lid: it first swings open on a hinge, then breaks away.
    bool hinged = false;
    // Damage at which a hinged part swings open.
    float hingeDamage = 0.35f;
    // Damage at which a detachable part comes off.
    float detachDamage = 0.7f;
    // The hinge line, local to the part, and how far the lid swings (degrees).
    Vec3 hingeAnchor{0, 0, 0};
    Vec3 hingeAxis{1, 0, 0};
    float hingeLowerLimit = -80;
    float hingeUpperLimit = 5;
    // Mass of the part once it moves on its own, kg.
    float detachedMass = 12;
    // Speed, m/s, the part gets away from the obstacle when it breaks off.
    float detachSpeed = 3;
    // A part that shatters as it comes off leaves no mesh behind.
    bool loseMeshOnDetach = false;

    enum class State { Attached, Swinging, Detached };

    // Called once per processed contact point, before the mesh deforms.
    SubscriptionId subscribeContact(ContactHandler handler);
    void unsubscribeContact(SubscriptionId id);

    float structuralDamage() const { return damage_; }
    // For tests and tools: sets the damage figure directly.
    void setStructuralDamage(float damage);
    // Whether the part still has a mesh to deform.
    bool hasMesh() const;
    State state() const { return state_; }

    // The impact of one contact point, as the dent and the thresholds measure it.
    float impactOf(const Contact& contact) const;
    // One contact point: the event, then the dent, then the damage and what follows.
    void processContact(const Contact& contact);
    // The share of the allowed movement the vertices have made, averaged and taken
    // relative to fullDamageShare, in [0, 1].
    float meshDamage() const;

    void onCollisionEnter(const Contact& contact) override { processContact(contact); }
    void onCollisionStay(const Contact& contact) override { processContact(contact); }
    void onFrame() override;

protected:
    void raiseContact(const Vec3& point);
    float damage_ = 0;

private:
    struct Subscription {
        SubscriptionId id;
        ContactHandler handler;
    };
    void dent(MeshFilter& filter, const Contact& contact, float impact);
    // Decides, from the damage, whether the part should swing or come off; the change
    // itself waits for the part's next frame, so the physics world never sees bodies
    // and joints appear while it reports contacts.
    void reviewThresholds();
    void swingOpen();
    void breakAway();
    RigidBody& ownBody(const Vec3& startVelocity);
    RigidBody* carBody() const;

    std::vector<Subscription> subscriptions_;
    SubscriptionId nextId_ = 1;
    std::vector<Vec3> rest_;  // the model's vertex positions, captured before the first dent
    State state_ = State::Attached;
    bool wantSwing_ = false;
    bool wantBreak_ = false;
    Vec3 lastHitNormal_{0, 1, 0};  // world normal of the latest denting contact
};

}  // namespace platform
