#pragma once
// A camera that trails its target smoothly: it keeps `distance` behind the target's
// heading and `height` above it, turning and rising toward those with their own
// damping, and always looks at the target. Slow-motion shots use it: its easy lag
// shows off a jump.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {

class SmoothFollow : public Component {
    STUNT_COMPONENT(SmoothFollow)
public:
    static void describe(ClassBuilder<SmoothFollow>& c);

    Handle<SceneObject> target;  // empty: the object tagged "Player"
    float distance = 10;         // behind the target, on the level
    float height = 5;            // above the target
    float heightDamping = 2;     // per second
    float rotationDamping = 3;   // per second

    SceneObject* targetObject() const;

    void onAfterFrame() override;

private:
    mutable Handle<SceneObject> found_;
};

}  // namespace platform
