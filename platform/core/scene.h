#pragma once
// A loaded scene: it owns its root objects. The persistent scene holds the objects
// that survive scene changes.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"

namespace platform {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

    void adoptRoot(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> releaseRoot(SceneObject& object);
    SceneObject* findRoot(std::string_view name) const;
    // "Root/Child/Leaf"; null when any step is missing.
    SceneObject* findPath(std::string_view path) const;

    // Whether the scene has run its first frame; from then on activation changes are
    // reported to the trace.
    bool started() const { return started_; }
    void markStarted() { started_ = true; }

private:
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    bool started_ = false;
};

}  // namespace platform
