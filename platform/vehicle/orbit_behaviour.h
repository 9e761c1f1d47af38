#pragma once
// A free camera circling a target: the player turns it by dragging a finger over the
// scene (not over the HUD), zooms with a pinch or the scroll wheel, and when left
// alone for a moment it drifts round on its own.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {

class OrbitBehaviour : public Component {
    STUNT_COMPONENT(OrbitBehaviour)
public:
    static void describe(ClassBuilder<OrbitBehaviour>& c);

    Handle<SceneObject> target;  // empty: the object tagged "Player"
    float distance = 8;
    float minDistance = 3;
    float maxDistance = 20;
    float yaw = 0;     // degrees round the target; the camera sits on the -z side at 0
    float pitch = 20;  // degrees; positive looks down on the target
    float minPitch = -10;
    float maxPitch = 80;
    // Take yaw and pitch from the camera's orientation when it starts.
    bool useInitialAngles = true;
    float dragDegreesPerPixel = 0.25f;
    float pinchUnitsPerPixel = 0.02f;
    float scrollSpeed = 1;
    bool autoRotate = true;
    float autoRotateSpeed = 10;  // degrees per second
    float autoRotateDelay = 2;   // seconds after the last drag

    SceneObject* targetObject() const;

    void onFirstFrame() override;
    void onDisabled() override;
    void onFrame() override;
    void onAfterFrame() override;

private:
    mutable Handle<SceneObject> found_;
    int dragFinger_ = -1;
    float idle_ = 0;  // seconds since the player last turned or zoomed
};

}  // namespace platform
