#pragma once
// What the eye and the ear look for in the world: its cameras, the meshes to draw, the
// particle effects and the scene's lighting. One system keeps them from the engine's
// registration calls, and the renderer, the listener and the game's screens read them
// here, so none of them searches the world and a frame costs them only these.
//
// Components are known from the moment they join the world: while a scene arrives, the
// set-up code of its components already finds the scene's cameras.
#include "platform/core/members.h"
#include "platform/core/system.h"

namespace platform {

class Camera;
class Engine;
class MeshFilter;
class ParticleEmitter;
class SceneLighting;

class RenderMembers final : public System {
public:
    void onComponentAdded(Component& c) override;
    void onComponentRemoved(Component& c) override;

    // Every member, running or not, in frame order.
    const Members<Camera>& cameras() const { return cameras_; }
    const Members<MeshFilter>& meshes() const { return meshes_; }
    const Members<ParticleEmitter>& emitters() const { return emitters_; }
    const Members<SceneLighting>& lightings() const { return lightings_; }

    // The engine's registry, or null when the engine was built without one.
    static const RenderMembers* of(const Engine& engine);

private:
    Members<Camera> cameras_;
    Members<MeshFilter> meshes_;
    Members<ParticleEmitter> emitters_;
    Members<SceneLighting> lightings_;
};

}  // namespace platform
