#pragma once
// Scene files: JSON in content/scenes/NAME.json. Each object has a name, and may have a
// tag, an active flag, a transform, components (each with its class's fields) and
// children; "templates" hold repeated content that objects build on with "template".
// Every error names the file, the JSON path and what was expected, and a broken file
// loads nothing. See docs/scene-files.md.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/core/component_registry.h"
#include "platform/core/scene_loader.h"

namespace platform {

class SceneFiles final : public SceneSource {
public:
    SceneFiles(std::filesystem::path folder, const ComponentRegistry& registry)
        : folder_(std::move(folder)), registry_(registry) {}

    std::unique_ptr<SceneBuild> open(Engine& engine, std::string_view name, bool onWorker) override;
    std::unique_ptr<SceneObject> buildTemplate(Engine& engine, const Prefab& prefab, std::string& error) override;

    const std::filesystem::path& folder() const { return folder_; }
    // Builds the parts a `buildWhen` would leave out as well, so a check sees the whole file.
    void buildEveryBranch() { everyBranch_ = true; }
    const ComponentRegistry& registry() const { return registry_; }

    // Builds a whole scene from a document at once; for tests and tools. Null with
    // `error` set when the document is broken.
    std::unique_ptr<Scene> buildScene(Engine& engine, const nlohmann::json& doc, std::string_view file,
                                      std::string_view name, std::string& error) const;

private:
    std::filesystem::path folder_;
    const ComponentRegistry& registry_;
    bool everyBranch_ = false;
};

// Reads a scene file's text: its document, or an error naming the line and column.
nlohmann::json parseSceneText(const std::string& text, std::string_view file, std::string& error);

// Reads and builds a scene file's text as loading it would, with an engine of its own
// and nothing made live, then throws the scene away: the entry point for fuzzing the
// scene loader and for tools. Returns the errors, or empty when the file is good.
std::string checkSceneText(const std::string& text, std::string_view file, const ComponentRegistry& registry);

}  // namespace platform
