// The main camera: one rule for the eye and the ear, and a scene's set-up code finds it
// while the scene is still arriving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/scene_files.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "tests/support/prefs_dir.h"
#include "tests/support/test_runtime.h"

namespace {

// Set-up code that asks for the main camera, as the garage and the level ring do. It runs
// before the cameras of its scene have heard onCreated themselves.
class CameraSeeker : public platform::Component {
    STUNT_COMPONENT(CameraSeeker)
public:
    static void describe(platform::ClassBuilder<CameraSeeker>& c) { c.order(-50); }
    // Both start as the text seen() gives when no camera is found, so a callback that never ran
    // fails the test just as a failed search does.
    std::string seenInCreated = "(none)", seenInEnabled = "(none)";

    // Static, so the depth test below can ask the same question without a seeker in its scene.
    static std::string seen(const platform::Engine& engine) {
        const platform::Camera* camera = platform::findMainCamera(engine);
        return camera ? camera->object().name() : "(none)";
    }
    // The answer is recorded during the callback itself; asking after loading would miss a camera
    // that became findable too late.
    void onCreated() override { seenInCreated = seen(engine()); }
    void onEnabled() override { seenInEnabled = seen(engine()); }
};

// The seeker comes first in the file; a side camera of the same depth comes before the
// one marked main.
constexpr const char* kScene = R"({"objects": [
    {"name": "Setup", "components": [{"type": "CameraSeeker"}]},
    {"name": "SideCamera", "components": [{"type": "Camera"}]},
    {"name": "MainCamera", "components": [{"type": "Camera", "main": true}]}]})";

TEST(MainCamera, SetUpCodeOfAnArrivingSceneFindsItsMainCamera) {
    const auto folder = test::tempFolder("stuntrun-main-camera");
    std::filesystem::create_directories(folder);
    // The file's base name is the scene name that load and loadAsync are given below.
    std::ofstream(folder / "shot.json") << kScene;

    enum class Way { Built, Loaded, LoadedAsync };
    for (Way way : {Way::Built, Way::Loaded, Way::LoadedAsync}) {
        SCOPED_TRACE(static_cast<int>(way));
        test::TestRuntime rt;
        // Registered before any scene is read, because the scene text names this component by its
        // type.
        rt.runtime().registry().add<CameraSeeker>();
        platform::SceneFiles files(folder, rt.runtime().registry());
        rt.engine().scenes().setSource(&files);
        if (way == Way::Built) rt.loadScene(kScene);
        if (way == Way::Loaded) rt.engine().scenes().load("shot");
        if (way == Way::LoadedAsync) rt.engine().scenes().loadAsync("shot");
        // The loads may need frames to finish, so up to ten are run until "shot" is the active
        // scene. The built scene is there at once and skips the wait.
        for (int i = 0; i < 10 && rt.engine().activeScene().name() != "shot" && way != Way::Built; ++i) rt.frames(1);
        auto& seeker = rt.component<CameraSeeker>("Setup");
        // SideCamera comes first and has the same depth, so a search that ignored the main mark
        // would answer "SideCamera".
        EXPECT_EQ(seeker.seenInCreated, "MainCamera");
        EXPECT_EQ(seeker.seenInEnabled, "MainCamera");
    }
    std::filesystem::remove_all(folder);
}

TEST(MainCamera, IsTheRunningCameraOfTheHighestDepthThenTheMarkedOneThenTheFirst) {
    // Hides platform::Camera inside this test, which is why the component is named in full below.
    struct Camera {
        const char* name;
        int depth;
        bool main, enabled, active;
    };
    struct Case {
        const char* what;
        std::vector<Camera> cameras;
        const char* expected;
    };
    // Each row isolates one step of the choice. In the first, A has depth 1 and B depth 0 with the
    // mark, so depth decides before the mark is looked at; in the fourth, A has depth 5 and the
    // mark but is disabled, so B wins.
    const Case cases[] = {
        {"the deeper one beats the marked one", {{"A", 1, false, true, true}, {"B", 0, true, true, true}}, "A"},
        {"at equal depth the marked one", {{"A", 0, false, true, true}, {"B", 0, true, true, true}}, "B"},
        {"none marked: the first", {{"A", 0, false, true, true}, {"B", 0, false, true, true}}, "A"},
        {"a disabled one does not count", {{"A", 5, true, false, true}, {"B", 0, false, true, true}}, "B"},
        {"nor one on an inactive object", {{"A", 5, true, true, false}, {"B", 0, false, true, true}}, "B"},
        {"none running: none", {{"A", 0, true, false, true}}, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new runtime for each case, so cameras of earlier rows cannot take part.
        test::TestRuntime rt;
        for (const Camera& cam : c.cameras) {
            // Objects are created in row order, which is what "the first" means when depth and
            // mark are equal.
            auto& o = rt.engine().createObject(cam.name);
            auto& camera = o.addComponent<platform::Camera>();
            camera.depth = cam.depth;
            camera.main = cam.main;
            // Switched after the component was added, so the search has to follow the camera's
            // present state.
            camera.setEnabled(cam.enabled);
            o.setActive(cam.active);
        }
        // Asked before any frame has run and again after one, since the answer must not depend on
        // the cameras having been through an update.
        EXPECT_EQ(CameraSeeker::seen(rt.engine()), c.expected) << "at once";
        rt.frames(1);
        EXPECT_EQ(CameraSeeker::seen(rt.engine()), c.expected) << "a frame later";
    }
}

}  // namespace
