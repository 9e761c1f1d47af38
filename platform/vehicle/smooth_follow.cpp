#include "platform/vehicle/smooth_follow.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/vehicle/look_rotation.h"

namespace platform {

void SmoothFollow::describe(ClassBuilder<SmoothFollow>& c) {
    c.field("target", &SmoothFollow::target)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("heightDamping", &SmoothFollow::heightDamping)
        .field("rotationDamping", &SmoothFollow::rotationDamping)
        .check([](const SmoothFollow& s) {
            return s.heightDamping >= 0 && s.rotationDamping >= 0 ? "" : "dampings that are not negative";
        });
}

SceneObject* SmoothFollow::targetObject() const {
    if (SceneObject* o = target.get()) return o;
    // A scene that holds every car of the garage cannot name the one kept for the mission.
    if (!found_ || !found_->activeInHierarchy() || found_->isBeingDestroyed()) {
        SceneObject* player = engine().findWithTag("Player");
        found_ = player ? player->handle() : Handle<SceneObject>();
    }
    return found_.get();
}

void SmoothFollow::onAfterFrame() {
    SceneObject* t = targetObject();
    if (!t) return;
    const float dt = engine().clock().deltaTime();
    const Vec3 targetPos = t->transform().position();

    // Only the heading and the height lag; the distance on the level is kept exactly.
    const float yaw = lerpAngle(transform().eulerAngles().y, t->transform().eulerAngles().y, rotationDamping * dt);
    const float y = lerpClamped(transform().position().y, targetPos.y + height, heightDamping * dt);

    Vec3 pos = targetPos - quatFromEuler({0, yaw, 0}) * kForward * distance;
    pos.y = y;
    transform().setPositionAndRotation(pos, lookRotation(targetPos - pos, transform().rotation()));
}

}  // namespace platform
