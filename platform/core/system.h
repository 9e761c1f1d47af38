#pragma once
// A platform system that takes part in the frame: the UI's pointer dispatch, the
// physics world, the renderer. Systems are added by the app, so the core knows none
// of their libraries.
namespace platform {

class Engine;
class SceneObject;

class System {
public:
    virtual ~System() = default;
    // Right after input is polled: pointer events, touch dispatch.
    virtual void onInput(Engine&) {}
    // After the first-frame hooks: the fixed physics steps for the scaled time that
    // has passed, and their trigger callbacks.
    virtual void onPhysics(Engine&) {}
    // After the frame's updates: draw.
    virtual void onDraw(Engine&) {}
    // An object is about to be freed; drop anything that points at it.
    virtual void onObjectRemoved(SceneObject&) {}
    // A new scene became active.
    virtual void onSceneActivated(Engine&) {}
};

}  // namespace platform
