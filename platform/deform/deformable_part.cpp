/*
 * Turns the contacts reported for one part into dents, a damage figure and, in the end, a part
 * that swings or comes off. A contact runs through processContact: the event, dent, meshDamage,
 * then reviewThresholds, which only raises wantSwing_ or wantBreak_. onFrame acts on those flags
 * later, through swingOpen or breakAway. rest_ ties dent to meshDamage: one moves vertices away
 * from it, the other measures how far they have gone. The state only moves forward, from Attached,
 * perhaps through Swinging, to Detached.
 */
#include "platform/deform/deformable_part.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh.h"

namespace platform {

void DeformablePart::describe(ClassBuilder<DeformablePart>& c) {
    c.field("radius", &DeformablePart::radius)
        .field("maxDisplacement", &DeformablePart::maxDisplacement)
        .field("minImpact", &DeformablePart::minImpact)
        .field("deformPerImpact", &DeformablePart::deformPerImpact)
        .field("impulseWeight", &DeformablePart::impulseWeight)
        .field("speedWeight", &DeformablePart::speedWeight)
        .field("fullDamageShare", &DeformablePart::fullDamageShare)
        .field("detachable", &DeformablePart::detachable)
        .field("hinged", &DeformablePart::hinged)
        .field("hingeDamage", &DeformablePart::hingeDamage)
        .field("detachDamage", &DeformablePart::detachDamage)
        .field("hingeAnchor", &DeformablePart::hingeAnchor)
        .field("hingeAxis", &DeformablePart::hingeAxis)
        .field("hingeLowerLimit", &DeformablePart::hingeLowerLimit)
        .field("hingeUpperLimit", &DeformablePart::hingeUpperLimit)
        .field("detachedMass", &DeformablePart::detachedMass)
        .field("detachSpeed", &DeformablePart::detachSpeed)
        .field("loseMeshOnDetach", &DeformablePart::loseMeshOnDetach)
        .check([](const DeformablePart& p) -> std::string {
            // The first rule that fails is the one reported. radius and maxDisplacement must be
            // above 0 because dent and meshDamage divide by them.
            if (p.radius <= 0) return "a radius above 0";
            if (p.maxDisplacement <= 0) return "a maxDisplacement above 0";
            if (p.minImpact < 0 || p.deformPerImpact < 0 || p.impulseWeight < 0 || p.speedWeight < 0)
                return "minImpact, deformPerImpact, impulseWeight and speedWeight that are not negative";
            if (p.fullDamageShare <= 0 || p.fullDamageShare > 1) return "a fullDamageShare in (0, 1]";
            // With the order between the two thresholds checked, one lower and one upper bound are
            // enough to keep both in [0, 1].
            if (p.hingeDamage < 0 || p.detachDamage > 1 || p.hingeDamage > p.detachDamage)
                return "thresholds with 0 <= hingeDamage <= detachDamage <= 1";
            // swingOpen normalises this axis, which a zero vector would not survive.
            if (glm::length(p.hingeAxis) < 1e-6f) return "a hingeAxis that is not zero";
            if (p.hingeLowerLimit > p.hingeUpperLimit) return "hingeLowerLimit not above hingeUpperLimit";
            return p.detachedMass > 0 ? "" : "a detachedMass above 0";
        });
}

DeformablePart::SubscriptionId DeformablePart::subscribeContact(ContactHandler handler) {
    subscriptions_.push_back({nextId_, std::move(handler)});
    // Returns the id just stored and only then counts on, so ids start at 1 and an unsubscribed id
    // is not handed out again.
    return nextId_++;
}

void DeformablePart::unsubscribeContact(SubscriptionId id) {
    std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

void DeformablePart::raiseContact(const Vec3& point) {
    // A handler may unsubscribe itself; call a copy.
    const auto list = subscriptions_;
    // Because the list is a copy, a handler removed by an earlier one still gets this contact, and
    // one added now waits for the next.
    for (const auto& s : list) s.handler(point);
}

// Unlike a contact, this can lower the damage, but it does not withdraw a swing or break already
// waiting for onFrame. A value of 1.5 is stored as 1.
void DeformablePart::setStructuralDamage(float damage) {
    damage_ = std::clamp(damage, 0.0f, 1.0f);
    reviewThresholds();
}

bool DeformablePart::hasMesh() const {
    // A hidden mesh counts as none, which is how a part that shattered in breakAway reads
    // afterwards.
    const auto* mesh = getComponent<MeshFilter>();
    return mesh && mesh->visible;
}

float DeformablePart::impactOf(const Contact& contact) const {
    // The absolute value makes the result independent of which way the normal points. With the
    // default weights, an impulse of 3000 gives 6 and a closing speed of 4 gives 4, so the impact
    // is 6.
    const float closing = std::abs(glm::dot(contact.relativeVelocity, contact.normal));
    return std::max(contact.impulse * impulseWeight, closing * speedWeight);
}

void DeformablePart::processContact(const Contact& contact) {
    // Whoever tracks the car's health hears of the contact before the body changes.
    raiseContact(contact.point);
    // The car's body hears every contact of the parts below it as well; a part with
    // damage of its own takes its dent itself, so the body is not dented twice.
    if (contact.toucher && contact.toucher != &object() && contact.toucher->getComponent<DeformablePart>()) return;
    const float impact = impactOf(contact);
    if (impact <= minImpact) return;
    // Kept before the mesh is looked at, so breakAway has a direction even for a part with nothing
    // to dent. A normal too short to normalise leaves the previous direction in place.
    if (glm::length(contact.normal) > 1e-6f) lastHitNormal_ = glm::normalize(contact.normal);
    auto* filter = getComponent<MeshFilter>();
    if (!filter || !filter->visible) return;
    dent(*filter, contact, impact);
    // Bodywork does not spring back: the damage only grows.
    damage_ = std::max(damage_, meshDamage());
    reviewThresholds();
}

void DeformablePart::dent(MeshFilter& filter, const Contact& contact, float impact) {
    MeshData& mesh = filter.mesh();
    // Taken before any vertex moves. A changed vertex count means the old rest shape no longer
    // fits, so the present shape becomes the new zero.
    if (rest_.size() != mesh.positions.size()) rest_ = mesh.positions;

    // Into the part's own space: the radius and the limits are measured there.
    const Mat4 toLocal = glm::inverse(transform().worldMatrix());
    // The 1 in w lets the translation apply to the point; the normal below takes 0, as a direction
    // must only turn and scale. Scaling can change its length, hence the new normalisation.
    const Vec3 point = Vec3(toLocal * Vec4(contact.point, 1));
    Vec3 inward = Vec3(toLocal * Vec4(contact.normal, 0));
    const float len = glm::length(inward);
    if (len < 1e-9f) return;
    inward /= len;

    // With the defaults an impact of 7 pushes (7 - 2) * 0.02 = 0.1 at the point. Halfway to the
    // rim t is 0.75, so a vertex there moves 0.1 * 0.5625, about 0.056.
    const float push = (impact - minImpact) * deformPerImpact;
    bool moved = false;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        Vec3& p = mesh.positions[i];
        const float d = glm::length(p - point);
        if (d >= radius) continue;
        // Smooth falloff: deepest at the point, flat at the rim, no crease.
        const float t = 1 - (d / radius) * (d / radius);
        p += inward * (push * t * t);
        const Vec3 offset = p - rest_[i];
        const float off = glm::length(offset);
        // The limit is on the total offset from rest, so repeated hits cannot add up past it: an
        // offset of 0.2 is scaled by 0.75 back to 0.15.
        if (off > maxDisplacement) p = rest_[i] + offset * (maxDisplacement / off);
        moved = true;
    }
    if (!moved) return;
    mesh.recomputeNormals();
    mesh.touch();
}

float DeformablePart::meshDamage() const {
    const auto* filter = getComponent<MeshFilter>();
    const MeshData* mesh = filter ? filter->meshIfBuilt() : nullptr;
    // Nothing has been dented yet, or the mesh no longer matches rest_. processContact takes the
    // larger of old and new damage, so this 0 does not heal the part.
    if (!mesh || rest_.size() != mesh->positions.size() || rest_.empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < rest_.size(); ++i)
        sum += std::min(1.0f, glm::length(mesh->positions[i] - rest_[i]) / maxDisplacement);
    const double mean = sum / static_cast<double>(rest_.size());
    // If 15 of 100 vertices are at the limit and the rest untouched, the mean is 0.15 and the
    // damage 0.15 / 0.3 = 0.5; from 30 such vertices on it is 1.
    return std::clamp(static_cast<float>(mean / std::max(1e-3f, fullDamageShare)), 0.0f, 1.0f);
}

void DeformablePart::reviewThresholds() {
    // A part that cannot come off still dents and gathers damage; it just never asks to swing or
    // break.
    if (!detachable || state_ == State::Detached) return;
    if (damage_ >= detachDamage)
        wantBreak_ = true;
    else if (hinged && state_ == State::Attached && damage_ >= hingeDamage)
        wantSwing_ = true;
}

void DeformablePart::onFrame() {
    if (wantBreak_) {
        // Both flags are cleared, so a swing asked for earlier cannot follow the break.
        wantBreak_ = wantSwing_ = false;
        breakAway();
    } else if (wantSwing_) {
        wantSwing_ = false;
        swingOpen();
    }
}

RigidBody* DeformablePart::carBody() const {
    // The search starts at the parent because a swinging part has a body of its own, which must
    // not be taken for the car's.
    SceneObject* parent = object().parent();
    return parent ? parent->getComponentInParent<RigidBody>() : nullptr;
}

RigidBody& DeformablePart::ownBody(const Vec3& startVelocity) {
    // breakAway after swingOpen finds the body made there and reuses it. A body that already
    // exists keeps its mass; detachedMass is only for a new one.
    RigidBody* body = getComponent<RigidBody>();
    if (!body) {
        body = &object().addComponent<RigidBody>();
        body->mass = detachedMass;
    }
    body->isKinematic = false;
    body->setVelocity(startVelocity);
    return *body;
}

void DeformablePart::swingOpen() {
    if (state_ != State::Attached) return;
    RigidBody* car = carBody();
    const Vec3 carVelocity = car ? car->velocity : Vec3(0);
    ownBody(carVelocity);
    auto& hinge = object().addComponent<HingeJoint>();
    // Without a car body the hinge is left with no connected body set.
    if (car) hinge.connectedBody = car->handleAs<RigidBody>();
    hinge.anchor = hingeAnchor;
    hinge.axis = glm::normalize(hingeAxis);
    hinge.lowerLimit = hingeLowerLimit;
    hinge.upperLimit = hingeUpperLimit;
    state_ = State::Swinging;
}

// A hit hard enough to pass both thresholds at once tears a lid straight off.
void DeformablePart::breakAway() {
    if (state_ == State::Detached) return;
    // Read while the part still has its parent; once setParent has cut it loose, carBody returns
    // null.
    RigidBody* car = carBody();
    const Vec3 carVelocity = car ? car->velocity : Vec3(0);
    for (auto& comp : object().components())
        if (auto* hinge = dynamic_cast<HingeJoint*>(comp.get()); hinge && !hinge->broken()) {
            hinge->markBroken();
            engine().destroy(*hinge);
        }
    // Thrown clear of what hit it, along the contact normal, at the car's own speed. It
    // lies where it lands and never meets its car again: a torn-off bumper wedged under
    // a wheel would hold the car fast with the throttle down.
    ownBody(carVelocity + lastHitNormal_ * detachSpeed).debris = true;
    object().setParent(nullptr, true);
    // Hiding the mesh also ends denting, since processContact stops at an invisible filter.
    if (loseMeshOnDetach)
        if (auto* filter = getComponent<MeshFilter>()) filter->visible = false;
    state_ = State::Detached;
}

}  // namespace platform
