// Scene loads: a synchronous one takes effect after the frame; an asynchronous one
// builds over several frames and reports progress up to 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "tests/support/prefs_dir.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

// Loads a scene and notes what it still sees right after the request.
class Leaver : public platform::Component {
    STUNT_COMPONENT(Leaver)
public:
    // Registers leave() under a name as a handler, though this test calls the method directly.
    static void describe(platform::ClassBuilder<Leaver>& c) { c.handler("leave", &Leaver::leave); }
    std::string sceneAfterRequest;
    bool ranOnAfterFrame = false;
    void leave() {
        // The request returns with the old scene still active and this component still alive, so
        // the next line can read the old name and store it in a member.
        engine().scenes().load("_Startup");
        sceneAfterRequest = engine().activeScene().name();
    }
    void onAfterFrame() override { ranOnAfterFrame = true; }
};

TEST(SceneLoader, ASynchronousLoadTakesEffectAfterTheCurrentFrame) {
    test::TestRuntime rt;
    // The scene text names its component by type, so Leaver has to be in the registry before
    // loadScene builds the object.
    rt.runtime().registry().add<Leaver>();
    rt.loadScene(R"({"objects": [{"name": "L", "components": [{"type": "Leaver"}]}]})", "first");
    rt.frames(1);
    auto& leaver = rt.component<Leaver>("L");
    // A plain reference says nothing about whether its component still exists, so the handle is
    // taken while the scene is alive and asked after the frame. For the same reason
    // sceneAfterRequest is read before that frame runs.
    auto handle = leaver.handleAs<Leaver>();
    leaver.ranOnAfterFrame = false;
    leaver.leave();
    EXPECT_EQ(leaver.sceneAfterRequest, "first");  // the rest of the handler still runs here
    rt.frames(1);
    EXPECT_FALSE(handle);  // gone with its scene at the end of that frame...
    EXPECT_EQ(rt.engine().activeScene().name(), "_Startup");
}

// Starts an asynchronous load and records its progress every frame.
class AsyncWatcher : public platform::Component {
    STUNT_COMPONENT(AsyncWatcher)
public:
    // Null until run() has started. It is shared, so the test can go on asking the same load that
    // the routine waits for.
    std::shared_ptr<platform::AsyncLoad> load;
    // Borrowed from the test, which owns the vector and must keep it alive while frames run. Null
    // means nothing is recorded.
    std::vector<float>* progress = nullptr;
    // The name is taken by value so that the coroutine owns it. The caller passes a literal, and a
    // reference to the temporary string made from it would dangle once that statement ends.
    platform::Routine run(std::string scene) {
        // This has to stay ahead of the first co_await: the test dereferences load right after
        // startRoutine, before it has run a frame.
        load = engine().scenes().loadAsync(scene);
        co_await platform::waitFor(load);
    }
    void onFrame() override {
        if (load && progress) progress->push_back(load->progress());
    }
};

TEST(SceneLoader, AnAsynchronousLoadBuildsOverSeveralFramesAndReportsProgressUpToOne) {
    // A scene larger than one frame's time slice.
    const auto folder = test::tempFolder("stuntrun-async-scene");
    std::filesystem::create_directories(folder);
    nlohmann::json objects = nlohmann::json::array();
    // The names run from O0 to O499, so finding O499 later shows that the end of the list was
    // built too.
    for (int i = 0; i < 500; ++i) objects.push_back({{"name", "O" + std::to_string(i)}});
    std::ofstream(folder / "big.json") << nlohmann::json{{"objects", objects}}.dump();

    test::TestRuntime rt;
    // setSource is given the address of this object, so it has to stay in scope for all the frames
    // of the load.
    platform::SceneFiles files(folder, rt.runtime().registry());
    rt.engine().scenes().setSource(&files);
    rt.engine().app().setAsyncUploadTimeSlice(2);  // 80 objects a frame

    std::vector<float> progress;
    auto& watcher = rt.engine().createObject("W").addComponent<AsyncWatcher>();
    // The watcher is created in the scene that the load replaces. Without this call it would go
    // away with that scene, and the reads of watcher.load below would touch a destroyed component.
    rt.engine().keepAcrossScenes(watcher.object());
    watcher.progress = &progress;
    watcher.startRoutine(watcher.run("big"));
    int frames = 0;
    // The limit of 100 frames keeps a stuck load from hanging the test; the assertion after the
    // loop then reports it.
    while (!watcher.load->isDone() && frames < 100) {
        rt.frames(1);
        ++frames;
    }
    ASSERT_TRUE(watcher.load->isDone());
    EXPECT_FALSE(watcher.load->failed());
    // 500 / 80 is 6.25, so the objects need 7 slices.
    EXPECT_GE(frames, 7);  // 500 objects at 80 a frame, after the reading frame
    EXPECT_EQ(rt.engine().activeScene().name(), "big");
    EXPECT_NE(rt.engine().findByName("O499"), nullptr);
    ASSERT_FALSE(progress.empty());
    // Equal neighbours count as sorted, so progress may stand still for a frame but may not fall.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // One slice of 80 out of 500 objects is a share of 0.16. A first sample of 0.2 or more would
    // mean that the load did more than one slice before it was first seen.
    EXPECT_LT(progress.front(), 0.2f);
    EXPECT_FLOAT_EQ(watcher.load->progress(), 1.0f);
    std::filesystem::remove_all(folder);
}

// A folder of scene files written for one test.
struct SceneFolder {
    std::filesystem::path dir;
    explicit SceneFolder(const std::string& name) : dir(test::tempFolder(name)) {
        // Emptied before use, so files left by an interrupted run cannot stand in for ones this
        // test did not write.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // Being a destructor, this also clears the folder when a failed ASSERT returns from the test
    // early.
    ~SceneFolder() { std::filesystem::remove_all(dir); }
    void write(const std::string& scene, const std::string& text) const {
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // file is complete before a load opens it.
        std::ofstream(dir / (scene + ".json")) << text;
    }
};

TEST(SceneLoader, AnAliasBuildsTheSceneItStandsForUnderItsOwnName) {
    SceneFolder folder("stuntrun-alias-scene");
    folder.write("_GamePlay", R"({"scene": "_GamePlay", "objects": [{"name": "gm"}]})");
    folder.write("scene10", R"({"scene": "scene10", "alias": "_GamePlay"})");
    // A chain of two steps: level10 leads to scene10, which leads to _GamePlay. It also leaves out
    // "scene", which an alias file may do.
    folder.write("level10", R"({"alias": "scene10"})");
    for (const bool async : {false, true}) {
        for (const char* name : {"scene10", "level10"}) {
            test::TestRuntime rt;
            platform::SceneFiles files(folder.dir, rt.runtime().registry());
            rt.engine().scenes().setSource(&files);
            if (async)
                rt.engine().scenes().loadAsync(name);
            else
                rt.engine().scenes().load(name);
            // The same wait serves both kinds of load: the synchronous one is in place after one
            // frame, the asynchronous one needs a reading frame before it builds.
            rt.frames(4);
            // The active scene carries the name that was asked for, not "_GamePlay", although its
            // object "gm" comes from that file.
            EXPECT_EQ(rt.engine().activeScene().name(), name) << async;
            EXPECT_NE(rt.engine().findByName("gm"), nullptr) << name;
        }
    }
}

// Objects whose buildWhen does not hold stand bare, and the load takes the same frames
// and reports the same progress as when everything is built.
TEST(SceneLoader, WhatBuildWhenLeavesOutStandsBareAndStillPacesTheLoad) {
    SceneFolder folder("stuntrun-build-when");
    nlohmann::json levels = nlohmann::json::array();
    for (int level = 1; level <= 3; ++level) {
        nlohmann::json pieces = nlohmann::json::array();
        for (int i = 0; i < 60; ++i) pieces.push_back({{"name", "P" + std::to_string(i)}});
        // A level is 62 objects when built: itself, its Course and 60 pieces. Three of them under
        // the single Levels root make 187.
        levels.push_back({{"name", "Level" + std::to_string(level)},
                          {"buildWhen", {{"int", "currentlevel"}, {"is", level}}},
                          {"components", {{{"type", "Probe"}}}},
                          {"children", {{{"name", "Course"}, {"children", pieces}}}}});
    }
    folder.write("levels", nlohmann::json{{"objects", {{{"name", "Levels"}, {"children", levels}}}}}.dump());

    struct Run {
        int frames = 0;
        std::vector<float> progress;
    };
    // ASSERT_NE needs a function that returns void, so the results leave through run. A failed one
    // ends this lambda only, and the test goes on to its comparisons.
    auto load = [&](int currentLevel, bool everyBranch, Run& run) {
        test::TestRuntime rt;
        // Set before the load starts, because buildWhen compares this value with each level's
        // number.
        rt.prefs().setInt("currentlevel", currentLevel);
        platform::SceneFiles files(folder.dir, rt.runtime().registry());
        if (everyBranch) files.buildEveryBranch();
        rt.engine().scenes().setSource(&files);
        rt.engine().app().setAsyncUploadTimeSlice(1);  // 40 objects a frame
        auto op = rt.engine().scenes().loadAsync("levels");
        while (!op->isDone() && run.frames < 100) {
            rt.frames(1);
            run.progress.push_back(op->progress());
            ++run.frames;
        }
        EXPECT_FALSE(op->failed());
        for (int level = 1; level <= 3; ++level) {
            const std::string path = "Levels/Level" + std::to_string(level);
            // With currentLevel 2 only Level2 is built. With 0 no level matches, so all three
            // stand bare unless every branch is asked for.
            const bool built = everyBranch || level == currentLevel;
            ASSERT_NE(rt.engine().findPath(path), nullptr) << path;
            EXPECT_EQ(rt.engine().findPath(path + "/Course/P59") != nullptr, built) << path;
            // The one component of a built level is its Probe; a bare level is found by its path
            // but has none.
            EXPECT_EQ(rt.engine().findPath(path)->components().size(), built ? 1u : 0u) << path;
        }
    };
    Run all, second, none;
    load(0, true, all);
    load(2, false, second);
    load(0, false, none);
    EXPECT_GE(all.frames, 5);  // 187 objects at 40 a frame
    // The second run really builds 65 objects: the root, the 62 of Level2 and two bare levels. At
    // 40 a frame that would be 2 slices against 5 for all 187, so equal counts show that what is
    // left out still takes its share of the load.
    EXPECT_EQ(second.frames, all.frames);
    EXPECT_EQ(second.progress, all.progress);
    EXPECT_EQ(none.progress, all.progress);
}

TEST(SceneLoader, ABrokenAliasLoadsNothingAndSaysWhy) {
    SceneFolder folder("stuntrun-broken-alias");
    folder.write("a", R"({"alias": "b"})");
    folder.write("b", R"({"alias": "a"})");
    folder.write("self", R"({"alias": "self"})");
    folder.write("missing", R"({"alias": "nowhere"})");
    folder.write("outside", R"({"alias": "../secret"})");
    folder.write("extra", R"({"alias": "a", "objects": []})");
    // This alias leads into the loop of a and b as well, so the message expected for it also shows
    // that the scene's own name is checked before the alias is followed.
    folder.write("wrongname", R"({"scene": "other", "alias": "a"})");
    const struct {
        const char* scene;
        const char* message;
    } cases[] = {
        {"a", "leads back or too far"},
        {"self", "leads back or too far"},
        {"missing", "missing.json: alias: scene file"},
        {"outside", "alias: expected the name of another scene"},
        {"extra", "extra.json: objects: expected only \"scene\" and \"alias\""},
        {"wrongname", "scene: expected the scene's own name \"wrongname\""},
        {"../a", "a scene is named without folders"},
    };
    for (const auto& c : cases) {
        test::TestRuntime rt;
        platform::SceneFiles files(folder.dir, rt.runtime().registry());
        rt.engine().scenes().setSource(&files);
        auto build = files.open(rt.engine(), c.scene, false);
        // The error is looked at before each step, so a build that already failed in open() is not
        // stepped at all.
        while (build->error().empty() && !build->step(SIZE_MAX)) {
        }
        // A build that ends without an error fails here too, since no message is found in an empty
        // string.
        EXPECT_NE(build->error().find(c.message), std::string::npos) << c.scene << ": " << build->error();
    }
}

}  // namespace
