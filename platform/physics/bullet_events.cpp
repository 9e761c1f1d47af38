// Trigger and contact events, gathered from the world's contact manifolds after a step
// and delivered once the step is over: game code never runs inside Bullet.
#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/contact.h"
#include "platform/core/engine.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/colliders.h"

namespace platform {

namespace {

// Calls `fn` for each enabled component of `object`; the list is copied first (into
// `targets`), so a handler may add or remove components.
template <class Fn>
void deliver(SceneObject* object, std::vector<Handle<Component>>& targets, Fn&& fn) {
    // A missing object or one already being destroyed hears nothing, so callers can pass a
    // handle's result directly.
    if (!object || object->isBeingDestroyed()) return;
    targets.clear();
    for (auto& c : object->components()) targets.push_back(c->handle());
    // Each handle is resolved just before its call, so a component destroyed or disabled by an
    // earlier handler is passed over.
    for (auto& h : targets)
        if (Component* c = h.get(); c && c->isActiveAndEnabled()) fn(*c);
}

// Velocity of the body's surface at a world point, including the part due to spin. Bullet wants
// the offset from the centre of mass, hence the subtraction; an object that is not a rigid body
// counts as still.
btVector3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    if (!rb) return btVector3(0, 0, 0);
    return rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition());
}

}  // namespace

// Runs in three stages: collect pairs and hits from the manifolds, deliver triggers, deliver
// contacts. Comparing this step's sorted keys with those kept from the previous call decides
// between enter, stay and leave.
void BulletWorld::dispatchEvents() {
    std::vector<ContactHit>& hits = hits_;
    hits.clear();
    triggersNow_.clear();

    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet keeps a manifold while two bounding boxes overlap, even when the shapes do not
        // touch.
        if (points == 0) continue;
        const auto* ra = static_cast<const PhysRecord*>(m->getBody0()->getUserPointer());
        const auto* rb = static_cast<const PhysRecord*>(m->getBody1()->getUserPointer());
        if (!ra || !rb) continue;
        const bool zoneA = ra->kind == PhysRecord::Kind::Trigger, zoneB = rb->kind == PhysRecord::Kind::Trigger;
        // Two triggers overlapping each other raise no event.
        if (zoneA && zoneB) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            const ColliderPart* pa = ra->part(p.m_index0);
            const ColliderPart* pb = rb->part(p.m_index1);
            if (!pa || !pb || !pa->collider || !pb->collider) continue;
            if (zoneA || zoneB) {
                const ColliderPart* zone = zoneA ? pa : pb;
                const ColliderPart* other = zoneA ? pb : pa;
                // The zone always comes first in the key, so the pair matches last step's even if
                // Bullet swaps the two bodies.
                triggersNow_.push_back({{zone->id, other->id}, zone->collider, other->collider});
                continue;
            }
            SceneObject* oa = pa->object.get();
            SceneObject* ob = pb->object.get();
            if (!oa || !ob) continue;
            // A's velocity minus B's: with A moving at 5 and B at 2 along the same axis, A's side
            // is told 3 and B's side -3.
            const btVector3 relative =
                velocityAt(m->getBody0(), p.getPositionWorldOnA()) - velocityAt(m->getBody1(), p.getPositionWorldOnB());
            Contact ca;
            ca.other = ob;
            ca.toucher = oa;
            ca.point = fromBt(p.getPositionWorldOnA());
            ca.normal = fromBt(p.m_normalWorldOnB);  // points from B toward A
            ca.impulse = p.getAppliedImpulse();
            ca.relativeVelocity = fromBt(relative);
            // B's side gets the mirrored contact: objects swapped, normal and relative velocity
            // negated, impulse unchanged.
            Contact cb = ca;
            cb.other = oa;
            cb.toucher = ob;
            cb.point = fromBt(p.getPositionWorldOnB());
            cb.normal = -ca.normal;
            cb.relativeVelocity = -ca.relativeVelocity;
            // The part that touched hears of it, and the body it belongs to.
            hits.push_back({{pa->id, pb->id}, oa, ob, ca});
            // When the part sits on a different object than the body, the body's object gets its
            // own hit under the record's id, so its enter and leave are tracked apart from the
            // part's. When both are the same object it is told once.
            if (SceneObject* bodyA = ra->owner.get(); bodyA && bodyA != oa)
                hits.push_back({{ra->id, pb->id}, bodyA, ob, ca});
            hits.push_back({{pb->id, pa->id}, ob, oa, cb});
            if (SceneObject* bodyB = rb->owner.get(); bodyB && bodyB != ob)
                hits.push_back({{rb->id, pa->id}, bodyB, oa, cb});
        }
    }

    // Triggers: one pair per zone and collider, whatever the number of points.
    std::sort(triggersNow_.begin(), triggersNow_.end(), [](auto& a, auto& b) { return a.key < b.key; });
    // std::unique drops only neighbours, so it depends on the sort just above; the sorted order is
    // also what the binary search below needs, now and in the next step.
    triggersNow_.erase(
        std::unique(triggersNow_.begin(), triggersNow_.end(), [](auto& a, auto& b) { return a.key == b.key; }),
        triggersNow_.end());
    // Tells whether a key is in a list sorted by key. It is used on last step's lists to tell stay
    // from enter, and on this step's to find the pairs that ended.
    auto before = [](const auto& sorted, const TouchKey& key) {
        auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                                   [](const auto& e, const TouchKey& k) { return e.key < k; });
        return it != sorted.end() && it->key == key;
    };
    for (const TriggerPair& t : triggersNow_) {
        Collider* zone = t.zone.get();
        Collider* other = t.other.get();
        if (!zone || !other) continue;
        const bool stay = before(triggersBefore_, t.key);
        deliver(&zone->object(), hearers_,
                [&](Component& c) { stay ? c.onTriggerStay(*other) : c.onTriggerEnter(*other); });
        // The zone's handlers may have destroyed either collider, so both handles are checked
        // again before the raw pointers are used for the other side.
        if (!t.zone || !t.other) continue;
        deliver(&other->object(), hearers_,
                [&](Component& c) { stay ? c.onTriggerStay(*zone) : c.onTriggerEnter(*zone); });
    }
    // A pair known last step and absent now has ended. If either collider no longer exists, no
    // leave is sent to the one that remains.
    for (const TriggerPair& t : triggersBefore_) {
        if (before(triggersNow_, t.key)) continue;
        Collider* zone = t.zone.get();
        Collider* other = t.other.get();
        if (!zone || !other) continue;
        deliver(&zone->object(), hearers_, [&](Component& c) { c.onTriggerLeave(*other); });
        if (!t.zone || !t.other) continue;
        deliver(&other->object(), hearers_, [&](Component& c) { c.onTriggerLeave(*zone); });
    }
    // This step's pairs become the reference for the next call; the old vector is kept so that its
    // storage is reused.
    std::swap(triggersBefore_, triggersNow_);

    // Contacts: keyed by the receiving and the touching collider (or body).
    std::stable_sort(hits.begin(), hits.end(), [](const ContactHit& a, const ContactHit& b) { return a.key < b.key; });
    std::vector<ContactPair>& now = contactsNow_;
    now.clear();
    for (const ContactHit& h : hits) {
        // Hits are sorted, so equal keys are neighbours and comparing with the last entry is
        // enough to keep one pair per key.
        if (now.empty() || now.back().key != h.key) now.push_back({h.key, h.receiver->handle(), h.other->handle()});
    }
    // Every contact point is delivered, not one per pair: a box landing on four points gives its
    // object four enter calls in that step, as contactsBefore_ does not change during the loop,
    // and four stay calls in the next.
    for (const ContactHit& h : hits) {
        const bool stay = before(contactsBefore_, h.key);
        deliver(h.receiver, hearers_,
                [&](Component& c) { stay ? c.onCollisionStay(h.contact) : c.onCollisionEnter(h.contact); });
    }
    // Leave comes once per pair, however many points it had, and carries just the other object
    // because no contact point exists any more.
    for (const ContactPair& p : contactsBefore_) {
        if (before(now, p.key)) continue;
        SceneObject* other = p.other.get();
        if (!other) continue;
        deliver(p.receiver.get(), hearers_, [&](Component& c) { c.onCollisionLeave(*other); });
    }
    std::swap(contactsBefore_, contactsNow_);
}

}  // namespace platform
