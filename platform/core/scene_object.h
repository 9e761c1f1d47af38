#pragma once
// An object of a scene: a name, a tag, an active flag, a transform, components and
// children. An inactive parent hides its whole subtree.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/transform.h"

namespace platform {

class Component;
class Engine;
class Scene;

class SceneObject {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Marked for removal at the end of this frame.
    bool isBeingDestroyed() const { return dying_; }

    SceneObject* parent() const { return parent_; }
    SceneObject& root();
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* findChild(std::string_view name) const;
    // A child path such as "Panel/Button"; null when any step is missing.
    SceneObject* findPath(std::string_view path) const;
    // Moves this object under `newParent` (null: to the scene's roots), keeping its
    // world pose when `keepWorldPose`.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    // "Root/Child/Leaf" from the scene root.
    std::string path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return engine_; }
    Scene* scene() const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> component);
    // Takes a detached object as the last child; for builders of new objects.
    SceneObject& adoptChild(std::unique_ptr<SceneObject> child);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object's and its descendants' components of type T, in hierarchy order.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collect<T>(found, includeInactive);
        return found;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    Handle<SceneObject> handle() { return {this, token_}; }

private:
    friend class Engine;
    friend class Scene;

    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : children_) child->collect<T>(out, includeInactive);
    }

    Engine& engine_;
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool dying_ = false;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace platform
