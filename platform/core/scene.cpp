/*
 * Owns the root objects and moves them in and out, keeping each root's back pointer in step, and
 * starts path lookups that SceneObject::findPath finishes.
 */
#include "platform/core/scene.h"

#include <algorithm>

namespace platform {

void Scene::adoptRoot(std::unique_ptr<SceneObject> object) {
    object->scene_ = this;
    object->parent_ = nullptr;
    roots_.push_back(std::move(object));
}

// Hands ownership to the caller, or returns null and changes nothing when the object is not a root
// here.
std::unique_ptr<SceneObject> Scene::releaseRoot(SceneObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &object; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    roots_.erase(it);
    owned->scene_ = nullptr;
    return owned;
}

SceneObject* Scene::findRoot(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

SceneObject* Scene::findPath(std::string_view path) const {
    const auto slash = path.find('/');
    SceneObject* root = findRoot(path.substr(0, slash));
    // Without a slash the root itself is the answer.
    if (!root || slash == std::string_view::npos) return root;
    return root->findPath(path.substr(slash + 1));
}

}  // namespace platform
