/*
 * Keeps a camera behind and above its target, eased over time and held in front of walls. After
 * each frame it first updates its estimate of the target's velocity, because the look point leads
 * the target by it, then eases the position, pulls it into sight and turns toward the look point.
 * The first placement and a sudden jump of the target skip the easing and snap. The target found
 * by tag and the physics system are cached from const methods.
 */
#include "platform/vehicle/chase_camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicle/look_rotation.h"

namespace platform {

void ChaseCamera::describe(ClassBuilder<ChaseCamera>& c) {
    c.field("target", &ChaseCamera::target)
        .field("distance", &ChaseCamera::distance)
        .field("height", &ChaseCamera::height)
        .field("lookHeight", &ChaseCamera::lookHeight)
        .field("positionDamping", &ChaseCamera::positionDamping)
        .field("rotationDamping", &ChaseCamera::rotationDamping)
        .field("lookAhead", &ChaseCamera::lookAhead)
        .field("lookAheadMax", &ChaseCamera::lookAheadMax)
        .field("snapDistance", &ChaseCamera::snapDistance)
        .field("wallMargin", &ChaseCamera::wallMargin)
        .check([](const ChaseCamera& k) -> std::string {
            // Each answer names what was expected; the empty string means the settings pass.
            if (k.distance < 0) return "a distance that is not negative";
            if (k.positionDamping < 0 || k.rotationDamping < 0) return "dampings that are not negative";
            return k.lookAhead >= 0 && k.lookAheadMax >= 0 ? "" : "a look-ahead that is not negative";
        });
}

// An explicit target wins. Otherwise the tagged object is cached and searched for again only once
// it is gone or inactive; while none exists, every call searches.
SceneObject* ChaseCamera::targetObject() const {
    if (SceneObject* o = target.get()) return o;
    if (!found_ || !found_->activeInHierarchy()) {
        SceneObject* player = engine().findWithTag("Player");
        found_ = player ? player->handle() : Handle<SceneObject>();
    }
    return found_.get();
}

Vec3 ChaseCamera::desiredPosition() const {
    SceneObject* t = targetObject();
    if (!t) return transform().position();
    // Level heading, so a car pitching over a kicker does not swing the camera under it.
    Vec3 heading = t->transform().forward();
    heading.y = 0;
    // A car pointing straight up or down leaves almost no level heading, and normalizing that
    // would divide by nearly zero, so a fixed direction is used.
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : kForward;
    return t->transform().position() - heading * distance + kUp * height;
}

Vec3 ChaseCamera::lookPoint() const {
    SceneObject* t = targetObject();
    if (!t) return transform().position() + transform().forward();
    Vec3 ahead = velocity_ * lookAhead;
    const float len = glm::length(ahead);
    // Scaling caps the lead's length but keeps its direction.
    if (len > lookAheadMax) ahead *= lookAheadMax / len;
    return t->transform().position() + kUp * lookHeight + ahead;
}

Vec3 ChaseCamera::inSight(const Vec3& wanted) const {
    SceneObject* t = targetObject();
    if (!lookedForPhysics_) {
        physics_ = engine().system<PhysicsSystem>();
        // Set even when no physics system was found, so the lookup is not repeated.
        lookedForPhysics_ = true;
    }
    const PhysicsSystem* physics = physics_;
    if (!t || !physics) return wanted;
    // From just above the car, where the driver's eye would be, back to the camera.
    const Vec3 eye = t->transform().position() + kUp * lookHeight;
    const Vec3 back = wanted - eye;
    const float reach = glm::length(back);
    // Too close to pull in any further. Written as a negation so that a NaN length also ends here.
    if (!(reach > wallMargin)) return wanted;
    // The ray runs wallMargin past the camera to catch a wall just behind it. With a reach of 6
    // and a margin of 0.3, a hit at 6.1 puts the camera at 5.8; a hit nearer than the margin puts
    // it at the eye.
    const auto hit = physics->raycast(eye, back, reach + wallMargin, true);
    if (!hit) return wanted;
    return eye + back / reach * std::max(0.0f, hit->distance - wallMargin);
}

void ChaseCamera::snap() {
    const Vec3 pos = inSight(desiredPosition());
    transform().setPositionAndRotation(pos, lookRotation(lookPoint() - pos, transform().rotation()));
    placed_ = true;
}

void ChaseCamera::onEnabled() {
    // A camera switched back on glides from where it is; its motion estimate restarts.
    hasLast_ = false;
    // placed_ is left alone, so a camera that was never placed still snaps on its next update.
    velocity_ = Vec3(0);
}

// Returns true when the target jumped and the camera should snap.
bool ChaseCamera::trackVelocity() {
    SceneObject* t = targetObject();
    const float dt = engine().clock().deltaTime();
    if (!t) return false;
    const Vec3 now = t->transform().position();
    // Measured as speed, a teleport would throw the look point far ahead, so the estimate restarts
    // from zero.
    if (hasLast_ && glm::length(now - lastTargetPos_) > snapDistance) {
        lastTargetPos_ = now;
        velocity_ = Vec3(0);
        return true;
    }
    if (hasLast_ && dt > 0) {
        // Smoothed over a few frames: physics steps do not line up with frames.
        const Vec3 measured = (now - lastTargetPos_) / dt;
        velocity_ = lerpClamped(velocity_, measured, dampingFactor(8, dt));
    }
    // When no time has passed the old position stays, so any movement counts in the next
    // measurement. The first sample is stored regardless.
    if (dt > 0 || !hasLast_) lastTargetPos_ = now;
    hasLast_ = true;
    return false;
}

void ChaseCamera::onAfterFrame() {
    if (!targetObject()) return;
    // trackVelocity() stands first so that it runs even before the first placement.
    if (trackVelocity() || !placed_) return snap();
    const float dt = engine().clock().deltaTime();
    // The sight test follows the easing, since the eased point may itself lie behind a wall.
    const Vec3 pos =
        inSight(lerpClamped(transform().position(), desiredPosition(), dampingFactor(positionDamping, dt)));
    const Quat want = lookRotation(lookPoint() - pos, transform().rotation());
    const Quat rot = glm::slerp(transform().rotation(), want, dampingFactor(rotationDamping, dt));
    transform().setPositionAndRotation(pos, rot);
}

}  // namespace platform
