/*
 * Touches, scrolling and idle time change three stored values, yaw, pitch and distance, and the
 * camera's transform is rebuilt from them after the frame around the target's current position.
 * Because nothing is eased or read back from the transform after the first frame, moving the
 * camera by other means does not last. Limits are applied once, after all input of the frame.
 */
#include "platform/vehicle/orbit_behaviour.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/input/input_model.h"
#include "platform/ui/ui_system.h"

namespace platform {

void OrbitBehaviour::describe(ClassBuilder<OrbitBehaviour>& c) {
    c.field("target", &OrbitBehaviour::target)
        .field("distance", &OrbitBehaviour::distance)
        .field("minDistance", &OrbitBehaviour::minDistance)
        .field("maxDistance", &OrbitBehaviour::maxDistance)
        .field("yaw", &OrbitBehaviour::yaw)
        .field("pitch", &OrbitBehaviour::pitch)
        .field("minPitch", &OrbitBehaviour::minPitch)
        .field("maxPitch", &OrbitBehaviour::maxPitch)
        .field("useInitialAngles", &OrbitBehaviour::useInitialAngles)
        .field("dragDegreesPerPixel", &OrbitBehaviour::dragDegreesPerPixel)
        .field("pinchUnitsPerPixel", &OrbitBehaviour::pinchUnitsPerPixel)
        .field("scrollSpeed", &OrbitBehaviour::scrollSpeed)
        .field("autoRotate", &OrbitBehaviour::autoRotate)
        .field("autoRotateSpeed", &OrbitBehaviour::autoRotateSpeed)
        .field("autoRotateDelay", &OrbitBehaviour::autoRotateDelay)
        .check([](const OrbitBehaviour& o) -> std::string {
            // std::clamp in onFrame needs its lower bound not above its upper one.
            if (o.minDistance < 0 || o.minDistance > o.maxDistance) return "0 <= minDistance <= maxDistance";
            return o.minPitch <= o.maxPitch ? "" : "minPitch not above maxPitch";
        });
}

SceneObject* OrbitBehaviour::targetObject() const {
    if (SceneObject* o = target.get()) return o;
    if (!found_ || !found_->activeInHierarchy()) {
        SceneObject* player = engine().findWithTag("Player");
        found_ = player ? player->handle() : Handle<SceneObject>();
    }
    return found_.get();
}

void OrbitBehaviour::onFirstFrame() {
    if (!useInitialAngles) return;
    const Vec3 e = transform().eulerAngles();
    // Pitch limits are signed, so an angle of 350 must become -10; left as it is, it would be
    // clamped to maxPitch.
    pitch = e.x > 180 ? e.x - 360 : e.x;
    yaw = e.y;
}

// A finger still down when the camera is switched back on has to begin a new touch before it can
// turn the view.
void OrbitBehaviour::onDisabled() { dragFinger_ = -1; }

void OrbitBehaviour::onFrame() {
    // The orbit is the player's view, not the game's: it answers in real time even
    // while the game runs slowly or stands still.
    const float dt = engine().clock().unscaledDeltaTime();
    const InputModel& in = engine().services().get<platform::InputModel>();
    // Time is added first, so any input handled below resets it to exactly 0.
    idle_ += dt;

    const Touch* drag = nullptr;
    for (const Touch& t : in.touches()) {
        // A finger that lands on a HUD control works that control, not the camera.
        if (t.phase == TouchPhase::Began && dragFinger_ < 0 && !UiSystem::receiverAt(engine(), t.position))
            dragFinger_ = t.fingerId;
        // The finger is matched by id in every phase, but adopted only when it begins, so one that
        // started on the HUD cannot slide into a drag.
        if (t.fingerId == dragFinger_) drag = &t;
    }
    // Covers a finger that vanished from the list without an end phase.
    if (!drag) dragFinger_ = -1;

    // Two fingers zoom and suspend turning, even if one of them is the drag finger.
    if (in.touchCount() >= 2) {
        const Touch& a = *in.touch(0);
        const Touch& b = *in.touch(1);
        const float gap = glm::length(a.position - b.position);
        // The previous gap is rebuilt from the movement deltas, so no pinch state is stored. Going
        // from 250 to 300 pixels at 0.02 brings the camera 1 unit closer.
        const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        if (gap != before) {
            distance -= (gap - before) * pinchUnitsPerPixel;  // spreading the fingers closes in
            idle_ = 0;
        }
    } else if (drag && drag->phase == TouchPhase::Moved) {
        yaw += drag->deltaPosition.x * dragDegreesPerPixel;
        pitch -= drag->deltaPosition.y * dragDegreesPerPixel;
        idle_ = 0;
    }
    if (drag && (drag->phase == TouchPhase::Ended || drag->phase == TouchPhase::Cancelled)) dragFinger_ = -1;

    if (const float scroll = in.axis(kScrollWheelAxis); scroll != 0) {
        distance -= scroll * scrollSpeed;
        idle_ = 0;
    }
    if (autoRotate && idle_ >= autoRotateDelay) yaw += autoRotateSpeed * dt;

    // Limiting the stored values themselves means overshoot is not saved up: dragging back from a
    // limit responds at once.
    yaw = normalizeAngle(yaw);
    pitch = std::clamp(pitch, minPitch, maxPitch);
    distance = std::clamp(distance, minDistance, maxDistance);
}

void OrbitBehaviour::onAfterFrame() {
    SceneObject* t = targetObject();
    if (!t) return;
    const Quat rot = quatFromEuler({pitch, yaw, 0});
    // Stepping back along the camera's own view axis keeps the target centred. At pitch 20 and
    // distance 8 the camera sits about 2.7 units above it and 7.5 behind.
    transform().setPositionAndRotation(t->transform().position() + rot * Vec3(0, 0, -distance), rot);
}

}  // namespace platform
