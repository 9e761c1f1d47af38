/*
 * Registers a camera's fields by name and picks the camera the scene is seen through from those
 * the engine's render members hold.
 */
#include "platform/render/camera.h"

#include "platform/core/field_codec.h"
#include "platform/render/render_members.h"

namespace platform {

void Camera::describe(ClassBuilder<Camera>& c) {
    c.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("main", &Camera::main)
        .field("depth", &Camera::depth);
}

Camera* findMainCamera(const Engine& engine) {
    const RenderMembers* members = RenderMembers::of(engine);
    if (!members) return nullptr;
    Camera* best = nullptr;
    for (Camera* cam : members->cameras()) {
        if (!cam->isActiveAndEnabled()) continue;
        // With depths 0, 1, 1 the second camera wins, unless the third alone is marked main.
        if (!best || cam->depth > best->depth || (cam->depth == best->depth && cam->main && !best->main)) best = cam;
    }
    return best;
}

}  // namespace platform
