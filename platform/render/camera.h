#pragma once
// A camera: where the scene is seen from (its object's transform) and how.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Camera : public Component {
    STUNT_COMPONENT(Camera)
public:
    static void describe(ClassBuilder<Camera>& c);

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    // Marked as the scene's main camera: it wins over others of the same depth.
    bool main = false;
    // Among enabled cameras the one of the highest depth is the main camera.
    int depth = 0;
};

}  // namespace platform

namespace platform {
class Engine;
// The one camera the player sees through and hears from: the renderer draws the frame
// through it, the listener stands on it and the screens play their clicks at it. It is
// the enabled camera on an active object with the highest depth; at equal depth the one
// marked main, then the first in frame order. Null when there is none. It finds the
// cameras of a scene that is still arriving, so set-up code may ask for it.
Camera* findMainCamera(const Engine& engine);
}  // namespace platform
