/*
 * Turns touch and scroll input into an orbit pose in two stages per frame. onFrame reads the
 * finger and changes the yaw step x1 and the pitch y. onAfterFrame then adds that step and a
 * steady drift to the yaw x, applies scroll and pinch to distanceCurrent, limits pitch and
 * distance, and places the transform. onFirstFrame has to come first: it replaces the starting
 * yaw, pitch and distance, and sizes TouchArea, which until then contains no point.
 */
#include "controls/camRot.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/input/input_model.h"
#include "platform/physics/rigid_body.h"

void camRot::describe(platform::ClassBuilder<camRot>& c) {
    c.field("target", &camRot::target)
        .field("distanceMin", &camRot::distanceMin)
        .field("distanceMax", &camRot::distanceMax)
        .field("distanceInitial", &camRot::distanceInitial)
        .field("scrollSpeed", &camRot::scrollSpeed)
        .field("xSpeed", &camRot::xSpeed)
        .field("ySpeed", &camRot::ySpeed)
        .field("yMinLimit", &camRot::yMinLimit)
        .field("yMaxLimit", &camRot::yMaxLimit)
        .field("startTime", &camRot::startTime)
        .field("startPos", &camRot::startPos)
        .field("left", &camRot::left)
        .field("right", &camRot::right)
        .field("upperLeft", &camRot::upperLeft)
        .field("upperRight", &camRot::upperRight)
        .field("x1", &camRot::x1)
        .field("move", &camRot::move)
        .field("roomMin", &camRot::roomMin)
        .field("roomMax", &camRot::roomMax)
        .check([](const camRot& orbit) -> std::string {
            // Equal corners draw no complaint because reach() takes them as no walls. Otherwise
            // all three axes must have some width: (0, 0, 0) with (10, 0, 10) is refused for its
            // flat y.
            const platform::Vec3 lo = orbit.roomMin, hi = orbit.roomMax;
            if (lo == hi) return "";
            const bool open = lo.x < hi.x && lo.y < hi.y && lo.z < hi.z;
            return open ? "" : "roomMin must lie below roomMax on every axis";
        });
}

using platform::lerpClamped;

float camRot::ClampAngle(float angle, float min, float max) {
    if (angle < -180) angle += 180;
    if (angle > 180) angle -= 180;
    return std::clamp(angle, min, max);
}

// The yaw step x1 and the drift direction stay as they are, so a turn in progress carries on from
// the new pose.
void camRot::setOrbit(float yaw, float pitch, float distance) {
    x = yaw;
    y = pitch;
    distanceCurrent = distance;
}

void camRot::onFirstFrame() {
    const auto& app = engine().app();
    const float w = static_cast<float>(app.screenWidth()), h = static_cast<float>(app.screenHeight());
    // The bottom fifth belongs to the garage's buttons.
    TouchArea = {0, 0.2f * h, w, 0.8f * h};
    // The first angle becomes the yaw and the second the pitch, as the orbit has always
    // taken them.
    const platform::Vec3 angles = transform().eulerAngles();
    x = angles.x;
    y = angles.y;
    distanceCurrent = distanceInitial;
    if (auto* body = getComponent<platform::RigidBody>()) body->freezeRotation(true);
}

void camRot::onFrame() {
    const platform::InputModel& input = engine().services().get<platform::InputModel>();
    const float dt = engine().clock().deltaTime();
    const platform::Touch* first = input.touch(0);
    if (first && TouchArea.contains(first->position)) {
        switch (first->phase) {
            case platform::TouchPhase::Began:
                startPos = first->position;
                move = false;
                break;
            case platform::TouchPhase::Moved: {
                move = true;
                // Measured from the touch-down point, so a finger held far from it keeps
                // the camera turning fast.
                const float dx = first->position.x - startPos.x;
                right = dx >= 0;
                left = !right;
                // At 60 frames a second, a finger 180 pixels to the right adds 180 / 90 * 10 / 60,
                // about 0.33, on each moved frame.
                x1 = lerpClamped(x1, x1 + dx / 90, 10 * dt);
                const float dy = first->position.y - startPos.y;
                upperRight = dy >= 0;
                upperLeft = !upperRight;
                // The minus sign lowers the pitch as the finger goes up: 90 pixels take off about
                // 0.67 degrees a frame at 60 frames a second. onAfterFrame applies the limits
                // before y is used.
                y = lerpClamped(y, y + dy / -90, 40 * dt);
                break;
            }
            case platform::TouchPhase::Stationary:
            case platform::TouchPhase::Ended:
                // A resting finger clears move just as a lifted one does, so x1 begins to die away
                // in onAfterFrame.
                move = false;
                break;
            case platform::TouchPhase::Cancelled:
                break;
        }
    } else {
        move = false;
    }
    x1 = std::clamp(x1, -5.0f, 5.0f);
}

void camRot::onAfterFrame() {
    const platform::InputModel& input = engine().services().get<platform::InputModel>();
    const float dt = engine().clock().deltaTime();
    if (!move) x1 = lerpClamped(x1, 0, 2 * dt);
    platform::SceneObject* around = target.get();
    if (!around) return;
    const float drift = right ? 0.2f : -0.2f;
    // With x1 at 0 the drift alone turns 0.2 * 40, or 8 degrees a second; with x1 at its limit of
    // 5, a turn to the right reaches 208.
    x = lerpClamped(x, x + x1 + drift, 40 * dt);
    distanceCurrent -= input.axis(platform::kScrollWheelAxis) * scrollSpeed;
    if (input.touchCount() >= 2) {
        const platform::Touch& a = *input.touch(0);
        const platform::Touch& b = *input.touch(1);
        const float gap = glm::length(a.position - b.position);
        const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        // Spreading the fingers brings the camera closer.
        distanceCurrent = lerpClamped(distanceCurrent, distanceCurrent + (gap - before) * -0.5f, 10 * dt);
    }
    distanceCurrent = std::clamp(distanceCurrent, distanceMin, distanceMax);
    y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    const platform::Quat rotation = platform::quatFromEuler({y, x, 0});
    const platform::Vec3 centre = around->transform().position();
    const platform::Vec3 out = rotation * platform::Vec3(0, 0, -1);
    transform().setPositionAndRotation(centre + out * reach(centre, out), rotation);
}

float camRot::reach(platform::Vec3 centre, platform::Vec3 out) const {
    float d = distanceCurrent;
    if (roomMin == roomMax) return d;
    for (int axis = 0; axis < 3; ++axis) {
        // The wall on this axis lies (wall - centre) / out away along the line of sight: 8 metres
        // to the wall with out.x at 0.8 allows a distance of 10. Components within 1e-6 of zero
        // are skipped, since the line then runs along the wall and the division would blow up.
        if (out[axis] > 1e-6f) d = std::min(d, (roomMax[axis] - centre[axis]) / out[axis]);
        if (out[axis] < -1e-6f) d = std::min(d, (roomMin[axis] - centre[axis]) / out[axis]);
    }
    // A car outside the room keeps the camera on it rather than behind it.
    return std::max(d, 0.0f);
}
