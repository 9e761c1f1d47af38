#pragma once
// A platform system that takes part in the frame: the UI's pointer dispatch, the
// physics world, the renderer. Systems are added by the app, so the core knows none
// of their libraries.
//
// Systems are told, they never search: the engine reports every component that joins
// the world, every change of whether it runs, and every component that leaves, and a
// system keeps the members it owns (see `Members`). A frame then costs a system only
// its own members, however many other objects the scene holds.
namespace platform {

class Component;
class Engine;
class SceneObject;

class System {
public:
    virtual ~System() = default;

    // --- the frame, in stage order ---
    // Right after input is polled: pointer events, touch dispatch.
    virtual void onInput(Engine&) {}
    // After the first-frame hooks: `steps` fixed steps of the engine's fixed-step clock
    // are owed for the scaled time that passed (none while the clock is frozen), and
    // their trigger callbacks.
    virtual void onPhysics(Engine&, int /*steps*/) {}
    // After the frame's updates: draw.
    virtual void onDraw(Engine&) {}
    // The frame is over (its end-of-frame routines, scene load and removals done); what
    // happens now happens between this frame and the next, where a script's lines run.
    virtual void onFrameDone(Engine&) {}

    // --- registration ---
    // A component joined the world. All components of a scene or template that arrives
    // are announced before any of them hears onCreated, so set-up code finds its
    // neighbours (a scene's cameras, its canvas).
    virtual void onComponentAdded(Component&) {}
    // Whether the component runs may have changed: it was enabled or disabled, its
    // object was activated, deactivated or moved to another parent.
    virtual void onComponentChanged(Component&) {}
    // The component is about to be freed (after its onDestroyed).
    virtual void onComponentRemoved(Component&) {}
    // An object is about to be freed; drop anything that points at it.
    virtual void onObjectRemoved(SceneObject&) {}
    // A new scene became active.
    virtual void onSceneActivated(Engine&) {}

    // --- the application ---
    // After every component heard onQuit / onSuspend: the store flushes here.
    virtual void onQuit(Engine&) {}
    virtual void onSuspend(Engine&) {}
};

}  // namespace platform
