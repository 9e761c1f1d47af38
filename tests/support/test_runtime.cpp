/*
 * Sets up the headless game that tests run on. The constructor builds a runtime with default
 * options and adds the probe components to its registry, which has to happen before a scene names
 * them; loading then parses JSON text, builds a scene and makes it active, and ticking moves it on
 * in fixed steps.
 */
#include "tests/support/test_runtime.h"

#include <nlohmann/json.hpp>

#include "platform/content/scene_files.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene.h"
#include "tests/support/probe.h"

namespace test {

void Probe::describe(platform::ClassBuilder<Probe>& c) {
    c.field("label", &Probe::label).handler("ping", &Probe::ping).handler("note", &Probe::note);
}

void Probe::ping() {
    ++pings;
    pingTimes.push_back(engine().clock().time());
    record("ping");
}

TestRuntime::TestRuntime() {
    app::RuntimeOptions options;
    runtime_ = std::make_unique<app::Runtime>(options);
    // Test classes join the game's, so scene files in tests can name them.
    auto& registry = runtime_->registry();
    registry.add<Probe>();
    registry.add<EarlyProbe>();
}

void TestRuntime::loadScene(const std::string& json, const std::string& name) {
    std::string error;
    auto doc = platform::parseSceneText(json, name + ".json", error);
    // A failed ASSERT returns from this function alone: the calling test goes on, with the former
    // scene still active.
    ASSERT_TRUE(error.empty()) << error;
    auto scene = runtime_->sceneFiles().buildScene(engine(), doc, name + ".json", name, error);
    ASSERT_TRUE(scene) << error;
    engine().replaceActiveScene(std::move(scene), false);
}

void TestRuntime::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine().tick(dt);
}

platform::SceneObject& TestRuntime::object(const std::string& path) {
    platform::SceneObject* o = engine().findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

}  // namespace test
