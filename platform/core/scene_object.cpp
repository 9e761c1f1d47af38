/*
 * Keeps a tree in which a parent owns its children and a scene owns the roots, so reparenting
 * moves an object's unique_ptr from one owner to another. Whether an object is effectively active,
 * and which scene it is in, is found by climbing the parent links. The engine is told of
 * activation and parent changes once the tree is updated, along with the activity held before.
 */
#include "platform/core/scene_object.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace platform {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this), token_(std::make_shared<LifeToken>()) {}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::setActive(bool active) {
    if (active == activeSelf_) return;
    // Read before the flag changes, since the engine is told the old state; under an inactive
    // parent it is false before and after.
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    engine_.membershipChanged();
    Scene* owner = scene();
    if (owner && owner->started() && engine_.inWorld(*this))
        engine_.trace().emit("active", {{"path", path()}, {"value", active}});
    engine_.activationChanged(*this, was);
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

Scene* SceneObject::scene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    // Only the root's link counts; adoptChild clears it on children.
    return o->scene_;
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

SceneObject* SceneObject::findPath(std::string_view path) const {
    const SceneObject* o = this;
    // For "A/B" the first pass finds A and leaves "B"; an empty path gives this object itself.
    while (!path.empty() && o) {
        const auto slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        o = o->findChild(step);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(o);
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // never under one's own subtree
    // Pose, activity and scene are read while the old parent is still linked, because each depends
    // on it.
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    const bool wasActive = activeInHierarchy();

    std::unique_ptr<SceneObject> self;
    Scene* home = scene();
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == this; });
        self = std::move(*it);
        siblings.erase(it);
    } else if (scene_) {
        self = scene_->releaseRoot(*this);
    }
    if (!self) return;  // a detached object under construction; its builder places it
    parent_ = newParent;
    Transform::noteParentChanged();
    engine_.membershipChanged();
    if (newParent) {
        newParent->children_.push_back(std::move(self));
    } else if (home) {
        // With no new parent the object becomes a root of the scene it was already in.
        home->adoptRoot(std::move(self));
    }
    // Must follow the relinking, so that the saved world pose is applied under the new parent.
    if (keepWorldPose) transform_.setPositionAndRotation(worldPos, worldRot);
    engine_.activationChanged(*this, wasActive);
    engine_.parentChanged(*this);
}

SceneObject& SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
    SceneObject& ref = *child;
    ref.parent_ = this;
    ref.scene_ = nullptr;
    children_.push_back(std::move(child));
    return ref;
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    // The owner is set before the engine hears of the component, so it can already reach its
    // object.
    ref.object_ = this;
    components_.push_back(std::move(component));
    engine_.componentAttached(ref);
    return ref;
}

}  // namespace platform
