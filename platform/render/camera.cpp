#include "platform/render/camera.h"

#include "platform/core/engine.h"

namespace platform {

Camera* findMainCamera(const Engine& engine) {
    Camera* first = nullptr;
    for (Component* c : engine.components()) {
        auto* camera = dynamic_cast<Camera*>(c);
        if (!camera || !camera->isActiveAndEnabled()) continue;
        if (camera->main) return camera;
        if (!first) first = camera;
    }
    return first;
}

}  // namespace platform
