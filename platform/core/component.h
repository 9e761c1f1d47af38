#pragma once
// A component: one behaviour attached to a scene object. The engine calls its moments
// in the frame order written down in engine.cpp; see docs/architecture.md.
#include <memory>
#include <string_view>

#include "platform/core/class_info.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace platform {

class Collider;
struct Contact;
class Engine;
class SceneObject;
class Transform;
struct PointerEvent;

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual const ClassInfo& info() const = 0;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    // Destroyed this frame (or with its object); it is removed at the frame's end.
    bool isBeingDestroyed() const;

    template <class T>
    T* getComponent() const;

    // Frame order: execution order, then order of arrival in the world.
    static bool runsBefore(const Component& a, const Component& b);

    Handle<Component> handle() { return {this, token_}; }
    template <class T>
    Handle<T> handleAs() {
        return {static_cast<T*>(this), token_};
    }

    // Delayed calls of this component's own handlers, in scaled seconds.
    void invoke(std::string_view handler, double delay);
    void invokeRepeating(std::string_view handler, double firstDelay, double period);
    void cancelInvoke(std::string_view handler);
    void cancelInvoke();
    bool isInvoking(std::string_view handler) const;

    // Starts a stepwise routine; it runs at once up to its first wait.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Calls a handler of this component by name; false when the class has none.
    bool callHandler(std::string_view handler, const HandlerArg& arg = {});

    // The moments. Each runs only while the component is enabled on an active object,
    // except onCreated, onDestroyed, onQuit and onSuspend.
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onFirstFrame() {}
    // A class without its own onFrame or onAfterFrame leaves the frame's list for that
    // moment after the first call, so thousands of plain meshes cost the frame nothing.
    // An override must not call these.
    virtual void onFrame() { quietFrame_ = true; }
    virtual void onAfterFrame() { quietAfter_ = true; }
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerLeave(Collider&) {}
    // Collisions of the body this object belongs to: one call per contact point, when
    // the bodies first touch and on every physics step while they touch.
    virtual void onCollisionEnter(const Contact&) {}
    virtual void onCollisionStay(const Contact&) {}
    virtual void onCollisionLeave(SceneObject&) {}
    virtual void onDestroyed() {}
    virtual void onQuit() {}
    virtual void onSuspend() {}

    // Pointer events on the UI object this component sits on. A component that wants
    // them says so; the UI delivers to the nearest such object under the pointer.
    virtual bool receivesPointer() const { return false; }
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    std::shared_ptr<LifeToken> token_;
    bool enabled_ = true;
    bool created_ = false;     // onCreated has run
    bool live_ = false;        // between onEnabled and onDisabled
    bool started_ = false;     // onFirstFrame has run
    bool registered_ = false;  // in the engine's frame lists
    bool dying_ = false;       // destroyed this frame, removed at its end
    bool quietFrame_ = false;  // has no onFrame of its own
    bool quietAfter_ = false;  // has no onAfterFrame of its own
    std::uint64_t sequence_ = 0;
};

}  // namespace platform

#include "platform/core/scene_object.h"

namespace platform {
template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}
}  // namespace platform
