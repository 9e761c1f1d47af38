#include "platform/core/engine.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/component.h"

namespace platform {

Engine::Engine()
    : log_(&trace_),
      clock_(&trace_),
      scheduler_(clock_, log_),
      loader_(*this),
      app_(trace_),
      persistent_(std::make_unique<Scene>("(persistent)")),
      active_(std::make_unique<Scene>("(empty)")) {
    trace_.setClock(&clock_);
}

Engine::~Engine() {
    // Objects go first, while the scheduler, the systems and the services they may
    // touch in onDestroyed still exist.
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        while (!scene->roots().empty()) removeNow(*scene->roots().back());
    }
    systems_.clear();
    services_.clear();
}

System& Engine::addSystem(std::unique_ptr<System> system) {
    systems_.push_back(std::move(system));
    System& added = *systems_.back();
    // A system that comes late hears of the components already in the world, as if it
    // had been there when they arrived.
    for (auto* list : {&order_, &pending_})
        for (Component* c : *list) {
            if (c->isBeingDestroyed()) continue;
            added.onComponentAdded(*c);
            if (c->live_) added.onComponentChanged(*c);
        }
    return added;
}

// One frame, in this order (docs/architecture.md, "The frame"):
//  1. input is polled (the input system is the first one);
//  2. pending first-frame hooks run, so set-up happens before physics sees it;
//  3. the fixed steps owed for the scaled time that passed run, with their trigger
//     callbacks;
//  4. onFrame runs for every enabled component of every active object;
//  5. due delayed calls, and routines waiting on time, the next frame or a load;
//  6. onAfterFrame runs;
//  7. the frame is drawn;
//  8. routines waiting for the end of the frame resume;
//  9. a requested scene load takes effect (or an asynchronous one builds a slice);
// 10. objects destroyed during the frame are removed.
void Engine::tick(double unscaledSeconds) {
    clock_.advance(unscaledSeconds);
    const Scene* activeAtStart = active_.get();

    for (auto& s : systems_) s->onInput(*this);

    mergePending();
    // Only components that have not had their first frame are looked at; one that is
    // still disabled waits in the list for the frame after it is enabled.
    bool anyStarted = false;
    for (std::size_t i = 0; i < unstarted_.size(); ++i) {
        Component* c = unstarted_[i];
        if (!c->started_ && usable(*c)) {
            c->started_ = true;
            anyStarted = true;
            c->onFirstFrame();
        }
    }
    if (anyStarted) std::erase_if(unstarted_, [](Component* c) { return c->started_; });

    const int steps = fixedStep_.stepsFor(clock_.deltaTime());
    for (auto& s : systems_) s->onPhysics(*this, steps);

    runMoment(frameList_, &Component::onFrame, &Component::quietFrame_);
    scheduler_.runDue();
    runMoment(afterList_, &Component::onAfterFrame, &Component::quietAfter_);

    for (auto& s : systems_) s->onDraw(*this);

    scheduler_.runEndOfFrame();
    loader_.endOfFrame();
    flushDestroyed();

    // A scene's first frame is the first one it is active through; changes made in it
    // (a level set-up hiding objects) are part of how the scene starts, not events.
    if (active_.get() == activeAtStart) active_->markStarted();
    persistent_->markStarted();
    for (auto& s : systems_) s->onFrameDone(*this);
}

void Engine::runMoment(std::vector<Component*>& list, void (Component::*moment)(), bool Component::*quiet) {
    bool anyQuiet = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->started_ && usable(*c)) {
            (c->*moment)();
            anyQuiet |= c->*quiet;
        }
    }
    // Those without the moment of their own leave its list for good.
    if (anyQuiet) std::erase_if(list, [quiet](Component* c) { return c->*quiet; });
}

// onQuit and onSuspend go to components that exist for the game: created (their object
// has been active) and not destroyed.
bool Engine::hearsApplication(const Component& c) { return c.created_ && !c.isBeingDestroyed(); }

bool Engine::usable(const Component& c) { return c.live_ && !c.dying_ && !c.object_->dying_; }

bool Engine::inWorld(const SceneObject& object) const {
    const SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    return root->scene_ == active_.get() || root->scene_ == persistent_.get();
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    adopt(std::move(object), parent);
    return ref;
}

SceneObject* Engine::instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
    if (!prefab || !loader_.source()) {
        log_.error("cannot build template \"{}\": no such template", prefab.name);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<SceneObject> made = loader_.source()->buildTemplate(*this, prefab, error);
    if (!made) {
        log_.error("{}", error);
        return nullptr;
    }
    SceneObject* ref = made.get();
    ref->transform().setLocalPosition(position);
    ref->transform().setLocalRotation(rotation);
    adopt(std::move(made), parent);
    if (parent) ref->transform().setPositionAndRotation(position, rotation);
    return ref;
}

void Engine::adopt(std::unique_ptr<SceneObject> root, SceneObject* parent) {
    SceneObject& ref = *root;
    membershipChanged();
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(std::move(root));
    } else {
        active_->adoptRoot(std::move(root));
    }
    if (!inWorld(ref)) return;
    std::vector<Component*> made;
    collectComponents(ref, made);
    arrive(made);
}

// Everything that arrives together is announced to the systems first and set up after,
// so a component's onCreated already finds the others (the scene's cameras).
void Engine::arrive(std::vector<Component*>& made) {
    std::stable_sort(made.begin(), made.end(),
                     [](Component* a, Component* b) { return a->info().executionOrder < b->info().executionOrder; });
    for (Component* c : made) enlist(*c);
    for (Component* c : made) awaken(*c);
}

void Engine::enlist(Component& c) {
    if (c.registered_) return;
    c.registered_ = true;
    membershipChanged();
    c.sequence_ = nextSequence_++;
    pending_.push_back(&c);
    for (auto& s : systems_) s->onComponentAdded(c);
}

void Engine::tellChanged(Component& c) {
    membershipChanged();
    for (auto& s : systems_) s->onComponentChanged(c);
}

void Engine::tellRemoved(Component& c) {
    membershipChanged();
    for (auto& s : systems_) s->onComponentRemoved(c);
}

void Engine::collectComponents(SceneObject& object, std::vector<Component*>& out) const {
    for (auto& c : object.components_) out.push_back(c.get());
    for (auto& child : object.children_) collectComponents(*child, out);
}

void Engine::componentAttached(Component& component) {
    if (!inWorld(component.object())) return;
    enlist(component);
    awaken(component);
}

void Engine::awaken(Component& c) {
    enlist(c);
    if (c.dying_ || c.object().isBeingDestroyed() || !c.object().activeInHierarchy()) return;
    if (!c.created_) {
        c.created_ = true;
        c.onCreated();
    }
    if (c.enabled_ && !c.live_ && c.object().activeInHierarchy() && !c.dying_) {
        c.live_ = true;
        tellChanged(c);
        c.onEnabled();
    }
}

void Engine::sleep(Component& c) {
    if (c.live_) {
        c.live_ = false;
        c.onDisabled();
        tellChanged(c);
    }
}

void Engine::parentChanged(SceneObject& object) {
    if (!inWorld(object)) return;
    std::vector<Component*> moved;
    collectComponents(object, moved);
    for (Component* c : moved)
        if (c->registered_) tellChanged(*c);
}

void Engine::enabledChanged(Component& c) {
    if (!c.registered_ || !inWorld(c.object())) return;
    if (c.enabled_)
        awaken(c);
    else
        sleep(c);
}

void Engine::activationChanged(SceneObject& object, bool wasActive) {
    const bool nowActive = object.activeInHierarchy();
    if (wasActive == nowActive || !inWorld(object)) return;
    std::vector<Component*> affected;
    // Children that are inactive themselves see no change.
    auto walk = [&](auto&& self, SceneObject& o) -> void {
        if (!o.activeSelf_) return;
        for (auto& c : o.components_) affected.push_back(c.get());
        for (auto& child : o.children_) self(self, *child);
    };
    for (auto& c : object.components_) affected.push_back(c.get());
    for (auto& child : object.children_) walk(walk, *child);
    for (Component* c : affected) {
        if (nowActive) {
            awaken(*c);
        } else {
            sleep(*c);
            scheduler_.stopAll(*c);
        }
    }
}

void Engine::mergePending() {
    if (pending_.empty()) return;
    auto byOrder = [](Component* a, Component* b) { return a->info().executionOrder < b->info().executionOrder; };
    // The lists are already in order, so the newcomers are sorted once and merged in;
    // a merge keeps those already there ahead of newcomers of the same order, as a
    // stable sort of the whole list would.
    std::stable_sort(pending_.begin(), pending_.end(), byOrder);
    for (auto* list : {&order_, &unstarted_, &frameList_, &afterList_}) {
        const auto old = static_cast<std::ptrdiff_t>(list->size());
        list->insert(list->end(), pending_.begin(), pending_.end());
        std::inplace_merge(list->begin(), list->begin() + old, list->end(), byOrder);
    }
    pending_.clear();
}

void Engine::destroy(SceneObject& object) {
    if (object.dying_) return;
    membershipChanged();
    auto mark = [](auto&& self, SceneObject& o) -> void {
        o.dying_ = true;
        for (auto& child : o.children_) self(self, *child);
    };
    mark(mark, object);
    dyingObjects_.push_back(object.handle());
}

void Engine::destroy(Component& component) {
    if (component.dying_) return;
    component.dying_ = true;
    membershipChanged();
    dyingComponents_.push_back(component.handle());
}

void Engine::keepAcrossScenes(SceneObject& object) {
    SceneObject& root = object.root();
    if (!root.scene_ || root.scene_ == persistent_.get()) return;
    persistent_->adoptRoot(root.scene_->releaseRoot(root));
}

void Engine::flushDestroyed() {
    auto components = std::move(dyingComponents_);
    dyingComponents_.clear();
    for (auto& h : components) {
        Component* c = h.get();
        if (!c || c->object().isBeingDestroyed()) continue;
        sleep(*c);
        if (c->created_) c->onDestroyed();
        scheduler_.cancelAll(*c);
        scheduler_.stopAll(*c);
        if (c->registered_) tellRemoved(*c);
        for (auto* list : {&order_, &pending_, &unstarted_, &frameList_, &afterList_}) std::erase(*list, c);
        auto& list = c->object_->components_;
        std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    auto objects = std::move(dyingObjects_);
    dyingObjects_.clear();
    for (auto& h : objects)
        if (SceneObject* o = h.get()) removeNow(*o);
}

void Engine::removeNow(SceneObject& object) {
    std::vector<Component*> gone;
    collectComponents(object, gone);
    if (!gone.empty()) membershipChanged();
    for (Component* c : gone) {
        c->dying_ = true;
        sleep(*c);
    }
    for (Component* c : gone) {
        if (c->created_) c->onDestroyed();
        scheduler_.cancelAll(*c);
        scheduler_.stopAll(*c);
    }
    for (Component* c : gone)
        if (c->registered_) tellRemoved(*c);
    if (!gone.empty()) {
        for (auto* list : {&order_, &pending_, &unstarted_, &frameList_, &afterList_})
            std::erase_if(*list, [](Component* c) { return c->dying_; });
    }
    auto notify = [this](auto&& self, SceneObject& o) -> void {
        for (auto& child : o.children_) self(self, *child);
        for (auto& s : systems_) s->onObjectRemoved(o);
    };
    notify(notify, object);
    if (object.parent_) {
        auto& siblings = object.parent_->children_;
        std::erase_if(siblings, [&](const std::unique_ptr<SceneObject>& p) { return p.get() == &object; });
    } else if (object.scene_) {
        object.scene_->releaseRoot(object);  // the returned owner frees it here
    }
}

void Engine::replaceActiveScene(std::unique_ptr<Scene> scene, bool async) {
    while (!active_->roots().empty()) removeNow(*active_->roots().back());
    active_ = std::move(scene);
    fixedStep_.reset();
    std::vector<Component*> made;
    for (auto& root : active_->roots()) {
        root->scene_ = active_.get();
        collectComponents(*root, made);
    }
    trace_.emit("scene", {{"name", active_->name()}, {"async", async}});
    arrive(made);
    for (auto& s : systems_) s->onSceneActivated(*this);
}

namespace {
bool findable(const SceneObject& o) { return o.activeInHierarchy() && !o.isBeingDestroyed(); }

template <class Pred>
SceneObject* searchTree(const SceneObject& o, Pred& pred) {
    if (!findable(o)) return nullptr;
    if (pred(o)) return const_cast<SceneObject*>(&o);
    for (auto& child : o.children())
        if (SceneObject* found = searchTree(*child, pred)) return found;
    return nullptr;
}
}  // namespace

SceneObject* Engine::findWithTag(std::string_view tag) const {
    auto pred = [&](const SceneObject& o) { return o.tag() == tag; };
    for (Scene* scene : {active_.get(), persistent_.get()})
        for (auto& root : scene->roots())
            if (SceneObject* found = searchTree(*root, pred)) return found;
    return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    auto walk = [&](auto&& self, SceneObject& o) -> void {
        if (!findable(o)) return;
        if (o.tag() == tag) found.push_back(&o);
        for (auto& child : o.children()) self(self, *child);
    };
    for (Scene* scene : {active_.get(), persistent_.get()})
        for (auto& root : scene->roots()) walk(walk, *root);
    return found;
}

SceneObject* Engine::findByName(std::string_view name) const {
    auto pred = [&](const SceneObject& o) { return o.name() == name; };
    for (Scene* scene : {active_.get(), persistent_.get()})
        for (auto& root : scene->roots())
            if (SceneObject* found = searchTree(*root, pred)) return found;
    return nullptr;
}

SceneObject* Engine::findPath(std::string_view path) const {
    if (SceneObject* o = active_->findPath(path)) return o;
    return persistent_->findPath(path);
}

Component* Engine::findComponent(std::string_view className) const {
    for (auto* list : {&order_, &pending_})
        for (Component* c : *list)
            if (usable(*c) && c->info().name == className) return c;
    return nullptr;
}

void Engine::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    for (auto* list : {&order_, &pending_})
        for (std::size_t i = 0; i < list->size(); ++i)
            if (hearsApplication(*(*list)[i])) (*list)[i]->onQuit();
    for (auto& s : systems_) s->onQuit(*this);
    trace_.emit("quit");
}

void Engine::suspend() {
    if (suspended_) return;
    suspended_ = true;
    trace_.emit("suspend");
    for (auto* list : {&order_, &pending_})
        for (std::size_t i = 0; i < list->size(); ++i)
            if (hearsApplication(*(*list)[i])) (*list)[i]->onSuspend();
    for (auto& s : systems_) s->onSuspend(*this);
}

void Engine::resume() {
    if (!suspended_) return;
    suspended_ = false;
    trace_.emit("resume");
}

}  // namespace platform
