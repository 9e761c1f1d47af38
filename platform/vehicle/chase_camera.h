#pragma once
// The camera that follows the car in play: behind it and above it, trailing a little
// so speed shows, looking slightly ahead of where the car is going.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {

class PhysicsSystem;

class ChaseCamera : public Component {
    STUNT_COMPONENT(ChaseCamera)
public:
    static void describe(ClassBuilder<ChaseCamera>& c);

    Handle<SceneObject> target;  // empty: the object tagged "Player"
    float distance = 6;          // behind the target, along its level heading
    float height = 2.2f;         // above the target
    float lookHeight = 1;        // the point looked at, above the target
    // How quickly the camera closes on its place and its view (per second); higher is
    // stiffer.
    float positionDamping = 6;
    float rotationDamping = 10;
    // Seconds of the target's motion the camera looks ahead, up to lookAheadMax units.
    float lookAhead = 0.25f;
    float lookAheadMax = 6;
    // A target that jumps further than this in one frame was placed, not driven (a new
    // start pose, a righted car): the camera cuts to it instead of flying across.
    float snapDistance = 25;
    // The camera keeps this far in front of anything solid between it and the car (a
    // pit's wall, the bank of a raised road, a trap's tower), so the car stays in sight.
    float wallMargin = 0.4f;

    SceneObject* targetObject() const;
    // Where the camera wants to be and what it looks at, for the target as it is now.
    Vec3 desiredPosition() const;
    Vec3 lookPoint() const;
    // Puts the camera at its place at once (a new level, a teleported car).
    void snap();

    void onEnabled() override;
    void onAfterFrame() override;

private:
    // Updates the motion estimate; true when the target jumped.
    bool trackVelocity();
    // `wanted`, or the nearest point towards the car from which nothing fixed hides it.
    Vec3 inSight(const Vec3& wanted) const;

    mutable Handle<SceneObject> found_;
    // The run's physics, looked up once: the systems of a run never change.
    mutable const PhysicsSystem* physics_ = nullptr;
    mutable bool lookedForPhysics_ = false;
    Vec3 lastTargetPos_{0, 0, 0};
    Vec3 velocity_{0, 0, 0};
    bool hasLast_ = false;
    bool placed_ = false;
};

}  // namespace platform
