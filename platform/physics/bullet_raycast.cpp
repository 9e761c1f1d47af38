// Ray queries: the system's raycast and the wheels' rays.
#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_world.h"
#include "platform/physics/colliders.h"

namespace platform {

// Whether the ray considers this object at all: the collision filter must pass and it must not be
// the skipped one. Unlike needsCollision it records no hit, so it can be asked ahead of the rays.
bool ClosestRay::sees(btBroadphaseProxy* proxy) const {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    return static_cast<const btCollisionObject*>(proxy->m_clientObject) != skip_;
}

// Boxes are tested right here and then refused, so Bullet does not run its own shape test on them.
// A false can therefore still mean a recorded hit.
bool ClosestRay::needsCollision(btBroadphaseProxy* proxy) const {
    if (!sees(proxy)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!isBox(*object)) return true;
    const_cast<ClosestRay*>(this)->testBox(*object, object->getWorldTransform().inverse());
    return false;
}

// Clips the ray against the box's three slabs in the box's own space. The direction keeps its full
// length, so the results are fractions of the ray, comparable with m_closestHitFraction.
void ClosestRay::testBox(const btCollisionObject& object, const btTransform& inv) {
    const auto& box = static_cast<const btBoxShape&>(*object.getCollisionShape());
    const btVector3 o = inv(m_rayFromWorld);
    const btVector3 d = inv(m_rayToWorld) - o;
    const btVector3 h = box.getHalfExtentsWithMargin();
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < btScalar(1e-12)) {
            // A ray parallel to a slab misses if it starts outside it; otherwise that slab sets no
            // limit.
            if (std::abs(o[i]) > h[i]) return;
            continue;
        }
        // With half extent 1, start -5 and direction 10, the ray enters at 0.4 and leaves at 0.6.
        btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The slab entered last is the face that is hit.
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        exit = std::min(exit, t2);
    }
    // A ray that starts inside a box does not hit it, as with every other shape.
    if (axis < 0 || enter > exit || enter < 0 || enter >= m_closestHitFraction) return;
    btVector3 normal(0, 0, 0);
    normal[axis] = d[axis] > 0 ? -1 : 1;
    m_closestHitFraction = enter;
    m_collisionObject = &object;
    m_hitNormalWorld = object.getWorldTransform().getBasis() * normal;
    m_hitPointWorld = m_rayFromWorld.lerp(m_rayToWorld, enter);
    child = -1;
}

std::optional<RaycastHit> BulletWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                               bool fixedOnly) const {
    const float len = glm::length(direction);
    // Written as negations so that NaN is turned away too.
    if (!(len > 0) || !(maxDistance > 0)) return std::nullopt;
    const btVector3 from = toBt(origin), to = toBt(origin + direction / len * maxDistance);
    ClosestRay cb(from, to);
    if (fixedOnly) cb.m_collisionFilterMask = kGroupStatic | kGroupKinematic;
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    const auto* rec = static_cast<const PhysRecord*>(cb.m_collisionObject->getUserPointer());
    RaycastHit hit;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(fromBt(cb.m_hitNormalWorld));
    // The ray is maxDistance long, so a fraction of 0.25 over 80 is 20.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    if (rec) {
        const ColliderPart* part = rec->part(cb.child);
        // Falls back to the first part, which requires that a record has at least one.
        if (!part) part = &rec->parts.front();
        hit.collider = part->collider.get();
        hit.object = part->object.get();
    }
    return hit;
}

}  // namespace platform
