#pragma once
// A camera: where the scene is seen from (its object's transform) and how.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/math.h"

namespace platform {

class Camera : public Component {
    STUNT_COMPONENT(Camera)
public:
    static void describe(ClassBuilder<Camera>& c) {
        c.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip)
            .field("main", &Camera::main)
            .field("depth", &Camera::depth);
    }

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    // The scene's main camera; click sounds play at its position.
    bool main = false;
    // Among enabled cameras the highest depth draws last, on top.
    int depth = 0;
};

}  // namespace platform

namespace platform {
class Engine;
// The scene's main camera: the enabled camera marked main, else the first enabled one.
Camera* findMainCamera(const Engine& engine);
}  // namespace platform
