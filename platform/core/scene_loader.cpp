#include "platform/core/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace platform {

SceneLoader::~SceneLoader() = default;

void SceneLoader::load(std::string_view name) {
    // The newest request wins: a build still going on is given up.
    cancelAsync();
    pendingName_ = std::string(name);
    pendingSync_ = true;
}

void SceneLoader::loadNow(std::string_view name) {
    load(name);
    endOfFrame();
}

void SceneLoader::cancelAsync() {
    if (asyncLoad_) {
        asyncLoad_->failed_ = true;
        asyncLoad_->done_ = true;
    }
    asyncLoad_.reset();
    asyncBuild_.reset();
}

std::shared_ptr<AsyncLoad> SceneLoader::loadAsync(std::string_view name) {
    auto op = std::make_shared<AsyncLoad>(std::string(name));
    if (!source_) {
        engine_.log().error("cannot load scene \"{}\": no scene source", name);
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    // A newer request replaces one still building or waiting, as the newest choice wins.
    cancelAsync();
    pendingSync_ = false;
    asyncLoad_ = op;
    asyncBuild_ = source_->open(engine_, name, true);
    asyncStarted_ = false;
    return op;
}

void SceneLoader::endOfFrame() {
    if (pendingSync_) {
        pendingSync_ = false;
        const std::string name = pendingName_;
        if (!source_) {
            engine_.log().error("cannot load scene \"{}\": no scene source", name);
            return;
        }
        auto build = source_->open(engine_, name, false);
        while (build->error().empty() && !build->step(SIZE_MAX)) {
        }
        if (!build->error().empty()) {
            engine_.log().error("{}", build->error());
            return;
        }
        activate(build->take(), name, false);
        return;
    }
    if (!asyncBuild_) return;
    // The request frame only starts the reading; building begins on the next frame.
    if (!asyncStarted_) {
        asyncStarted_ = true;
        traceProgress();
        return;
    }
    const std::size_t slice = static_cast<std::size_t>(std::max(1, engine_.app().asyncUploadTimeSlice()));
    const bool complete = asyncBuild_->error().empty() && asyncBuild_->step(slice * kObjectsPerMillisecond);
    if (!asyncBuild_->error().empty()) {
        engine_.log().error("{}", asyncBuild_->error());
        asyncLoad_->failed_ = true;
        asyncLoad_->done_ = true;
        asyncBuild_.reset();
        asyncLoad_.reset();
        return;
    }
    asyncLoad_->progress_ = complete ? 1.0f : std::min(asyncBuild_->progress(), 0.99f);
    traceProgress();
    if (!complete) return;
    auto build = std::move(asyncBuild_);
    auto op = std::move(asyncLoad_);
    activate(build->take(), op->scene(), true);
    op->done_ = true;
}

void SceneLoader::traceProgress() const {
    // Every frame of the build, so a loading screen's bar can be checked against it;
    // to the ten-thousandth, as a bar shows it.
    engine_.trace().emit("loading",
                         {{"scene", asyncLoad_->scene()},
                          {"progress", std::round(static_cast<double>(asyncLoad_->progress()) * 1e4) / 1e4}});
}

void SceneLoader::activate(std::unique_ptr<Scene> scene, std::string_view, bool async) {
    engine_.replaceActiveScene(std::move(scene), async);
}

}  // namespace platform
