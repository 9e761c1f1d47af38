#pragma once
// The engine: the scenes, the clock, the scheduler and the platform services, and the
// frame that ties them together. One Engine serves one run, windowed or headless.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/fixed_step.h"
#include "platform/core/game_clock.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/prefab.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scheduler.h"
#include "platform/core/services.h"
#include "platform/core/system.h"
#include "platform/core/trace.h"

namespace platform {

class Component;

// The core owns no subsystem: input, sound, the store and the rest are services the app
// puts in `services()` and systems it adds with `addSystem`, in stage order.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Trace& trace() { return trace_; }
    Log& log() { return log_; }
    GameClock& clock() { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    SceneLoader& scenes() { return loader_; }
    Application& app() { return app_; }
    const Application& app() const { return app_; }
    // The one way to reach a service: engine.services().get<T>().
    Services& services() { return services_; }

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }

    // Adds a system after those already there; it hears of every component already in
    // the world at once.
    System& addSystem(std::unique_ptr<System> system);
    template <class T>
    T* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Runs one whole frame that lasted `unscaledSeconds`.
    void tick(double unscaledSeconds);

    // A new object at the root of the active scene, or under `parent`.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // An instance of a template, placed at `position` with `rotation`.
    SceneObject* instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    // Removal happens at the end of the frame; until then the object still exists but
    // runs no more moments and is not found.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // The object (its root) survives scene changes.
    void keepAcrossScenes(SceneObject& object);

    // Searches active objects of the active and the persistent scene.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    SceneObject* findByName(std::string_view name) const;
    // "Root/Child" in the active scene, then the persistent one; inactive ones too.
    SceneObject* findPath(std::string_view path) const;
    // The first enabled component of a class on an active object.
    Component* findComponent(std::string_view className) const;
    template <class T>
    T* findComponent() const {
        for (Component* c : order_)
            if (auto* t = dynamic_cast<T*>(c); t && usable(*c)) return t;
        for (Component* c : pending_)
            if (auto* t = dynamic_cast<T*>(c); t && usable(*c)) return t;
        return nullptr;
    }

    // The player quits: every component hears of it, then every system (the store
    // flushes).
    void quit();
    bool quitRequested() const { return quitRequested_; }
    // The application goes to the background: components, then systems hear of it
    // (the store flushes), once until it comes back.
    void suspend();
    void resume();
    bool suspended() const { return suspended_; }

    // --- used by SceneObject, Component and the scene loader ---
    void componentAttached(Component& component);
    void activationChanged(SceneObject& object, bool wasActive);
    void enabledChanged(Component& component);
    void parentChanged(SceneObject& object);
    void replaceActiveScene(std::unique_ptr<Scene> scene, bool async);
    // Brings a detached subtree into the world under `parent` or the active scene.
    void adopt(std::unique_ptr<SceneObject> root, SceneObject* parent);
    bool inWorld(const SceneObject& object) const;
    // Rises whenever a component may have started or stopped running or an object may
    // have changed parent, activation or fate (added, enabled, disabled, activated,
    // moved, destroyed, removed): a system that keeps a view of its members compares it
    // instead of asking each member every frame.
    std::uint64_t membershipVersion() const { return membership_; }
    void membershipChanged() { ++membership_; }

private:
    static bool usable(const Component& c);
    static bool hearsApplication(const Component& c);
    // Runs `moment` for the started, usable components of `list`.
    static void runMoment(std::vector<Component*>& list, void (Component::*moment)(), bool Component::*quiet);
    void arrive(std::vector<Component*>& made);
    void enlist(Component& c);
    void awaken(Component& c);
    void tellChanged(Component& c);
    void tellRemoved(Component& c);
    void sleep(Component& c);
    void mergePending();
    void flushDestroyed();
    void removeNow(SceneObject& object);
    void collectComponents(SceneObject& object, std::vector<Component*>& out) const;

    Trace trace_;
    Log log_;
    GameClock clock_;
    Scheduler scheduler_;
    SceneLoader loader_;
    Application app_;
    FixedStep fixedStep_;
    std::vector<std::unique_ptr<System>> systems_;
    Services services_;

    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;

    std::vector<Component*> order_;    // in frame order: execution order, then scene order
    std::vector<Component*> pending_;  // created since the frame began
    // Those still waiting for their first frame.
    std::vector<Component*> unstarted_;
    // The same, less the components found to have no such moment of their own.
    std::vector<Component*> frameList_;
    std::vector<Component*> afterList_;
    std::vector<Handle<SceneObject>> dyingObjects_;
    std::vector<Handle<Component>> dyingComponents_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t membership_ = 0;
    bool quitRequested_ = false;
    bool suspended_ = false;
};

}  // namespace platform
