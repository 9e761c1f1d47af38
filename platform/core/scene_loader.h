#pragma once
// Replaces the current scene by name. A synchronous request takes effect after the
// current frame, so the statements after it in the same handler still run. An
// asynchronous request reads the file on a worker thread, builds the scene over
// several frames within the upload time slice, and reports progress from 0 to 1.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Engine;
class Scene;
class SceneObject;
struct Prefab;

// A scene being built; the content loader implements it.
class SceneBuild {
public:
    virtual ~SceneBuild() = default;
    // Builds up to `maxObjects` more objects; true once the scene is complete.
    virtual bool step(std::size_t maxObjects) = 0;
    // Fraction of the scene built, in [0, 1].
    virtual float progress() const = 0;
    // Non-empty when the file could not be loaded; the build then loads nothing.
    virtual const std::string& error() const = 0;
    virtual std::unique_ptr<Scene> take() = 0;
};

// Where scenes and templates come from; the content loader implements it.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    // Starts building the scene `name`; reading may go on on a worker thread.
    virtual std::unique_ptr<SceneBuild> open(Engine& engine, std::string_view name, bool onWorker) = 0;
    // Builds a template's objects, detached; null with `error` set when it fails.
    virtual std::unique_ptr<SceneObject> buildTemplate(Engine& engine, const Prefab& prefab, std::string& error) = 0;
};

class AsyncLoad {
public:
    explicit AsyncLoad(std::string scene) : scene_(std::move(scene)) {}
    const std::string& scene() const { return scene_; }
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool failed() const { return failed_.load(); }

private:
    friend class SceneLoader;
    std::string scene_;
    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
};

class SceneLoader {
public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}
    ~SceneLoader();

    void setSource(SceneSource* source) { source_ = source; }
    SceneSource* source() const { return source_; }

    void load(std::string_view name);
    std::shared_ptr<AsyncLoad> loadAsync(std::string_view name);

    // Called by the engine at the end of each frame: applies a pending synchronous
    // load, or builds the next slice of an asynchronous one.
    void endOfFrame();
    bool busy() const { return pendingSync_ || asyncBuild_; }

    // Objects built per frame for each millisecond of upload time slice. Counted, not
    // timed, so that headless runs are reproducible.
    static constexpr std::size_t kObjectsPerMillisecond = 40;

private:
    void activate(std::unique_ptr<Scene> scene, std::string_view name, bool async);
    void traceProgress() const;
    void cancelAsync();

    Engine& engine_;
    SceneSource* source_ = nullptr;
    std::string pendingName_;
    bool pendingSync_ = false;
    std::unique_ptr<SceneBuild> asyncBuild_;
    std::shared_ptr<AsyncLoad> asyncLoad_;
    bool asyncStarted_ = false;
};

}  // namespace platform
