// Engine moments at their edges: who hears quit and suspend, what destroy() ends at
// once, routines on inactive objects, competing scene loads, angles read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "tests/support/prefs_dir.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

bool has(const test::Journal& j, const std::string& entry) { return std::find(j.begin(), j.end(), entry) != j.end(); }

// The name serves twice: as the ending of the journal entry looked for, such as "live.quit", and
// as the message when a check fails.
struct Moment {
    const char* what;
    std::function<void(platform::Engine&)> act;
};

TEST(Moments, QuitAndSuspendReachOnlyComponentsThatLiveForTheGame) {
    const Moment moments[] = {
        {"quit", [](platform::Engine& e) { e.quit(); }},
        {"suspend", [](platform::Engine& e) { e.suspend(); }},
    };
    for (const Moment& m : moments) {
        test::Journal journal;  // outlives the probes, which write into it to the end
        test::TestRuntime rt;
        rt.loadScene(R"({"objects": [
            {"name": "Live", "components": [{"type": "Probe", "label": "live"}]},
            {"name": "Hidden", "active": false, "components": [{"type": "Probe", "label": "hidden"}]},
            {"name": "Gone", "components": [{"type": "Probe", "label": "gone"}]}]})");
        for (const char* path : {"Live", "Hidden", "Gone"}) rt.component<test::Probe>(path).journal = &journal;
        // This frame creates Live and Gone. Hidden is inactive, so it is never created and has no
        // part in the game to be told about.
        rt.frames(1);
        rt.engine().destroy(rt.object("Gone"));  // in this frame, before its end
        // No frame runs after destroy(), so Gone is shut out by the call itself and not by the
        // clean-up at the end of a frame.
        m.act(rt.engine());
        EXPECT_TRUE(has(journal, std::string("live.") + m.what)) << m.what;
        EXPECT_FALSE(has(journal, std::string("hidden.") + m.what)) << m.what << ": never created";
        EXPECT_FALSE(has(journal, std::string("gone.") + m.what)) << m.what << ": already destroyed";
    }
}

class Caller : public test::Probe {
    STUNT_COMPONENT(Caller)
public:
    // Delayed calls find their method by name, so "ring" must be registered here for
    // invoke("ring", ...) to reach it.
    static void describe(platform::ClassBuilder<Caller>& c) { c.handler("ring", &Caller::ring); }
    int rings = 0;
    int steps = 0;
    void ring() { ++rings; }
    platform::Routine count() {
        // The count goes up before the first wait, so a routine that got to run at all leaves a
        // trace in steps. The loop has no end of its own; the wait is what hands control back each
        // frame.
        for (;;) {
            ++steps;
            co_await platform::nextFrame();
        }
    }
};

TEST(Moments, ADelayedCallDueInTheFrameOfDestroyDoesNotRun) {
    test::TestRuntime rt;
    // The type must be known before the scene is loaded, since the scene names it only by the
    // string "Caller".
    rt.runtime().registry().add<Caller>();
    rt.loadScene(R"({"objects": [{"name": "C", "components": [{"type": "Caller"}]}]})");
    rt.frames(1);
    auto& caller = rt.component<Caller>("C");
    // With a delay of 0 the call is already due when the component is destroyed, so only destroy()
    // can keep it from running.
    caller.invoke("ring", 0.0);
    rt.engine().destroy(caller);
    // Read after destroy(), so the comparison covers the delayed-call stage alone.
    const int before = caller.rings;
    rt.engine().scheduler().runDue();  // the frame's delayed-call stage, after destroy()
    EXPECT_EQ(caller.rings, before);
}

TEST(Moments, ARoutineStartedOnAnInactiveObjectDoesNotRun) {
    test::TestRuntime rt;
    rt.runtime().registry().add<Caller>();
    rt.loadScene(R"({"objects": [{"name": "C", "active": false, "components": [{"type": "Caller"}]}]})");
    auto& caller = rt.component<Caller>("C");
    // An id of 0 means that no routine was started. The frames that follow would show one that was
    // merely put off.
    EXPECT_EQ(caller.startRoutine(caller.count()), 0u);
    rt.frames(5);
    EXPECT_EQ(caller.steps, 0);
}

TEST(Moments, ASynchronousLoadDuringAnAsynchronousBuildWinsAsTheLaterRequest) {
    const auto folder = test::tempFolder("stuntrun-competing-loads");
    std::filesystem::create_directories(folder);
    nlohmann::json objects = nlohmann::json::array();
    // Three hundred objects and the small time slice set below are there to keep this build
    // unfinished when the second load is asked for.
    for (int i = 0; i < 300; ++i) objects.push_back({{"name", "O" + std::to_string(i)}});
    std::ofstream(folder / "big.json") << nlohmann::json{{"objects", objects}}.dump();
    std::ofstream(folder / "small.json") << R"({"objects": [{"name": "S"}]})";
    test::TestRuntime rt;
    platform::SceneFiles files(folder, rt.runtime().registry());
    rt.engine().scenes().setSource(&files);
    rt.engine().app().setAsyncUploadTimeSlice(1);
    auto slow = rt.engine().scenes().loadAsync("big");
    rt.frames(2);
    rt.engine().scenes().load("small");
    // Enough frames for the older build to take over the active scene if it were still going on.
    rt.frames(20);
    EXPECT_EQ(rt.engine().activeScene().name(), "small");
    // A load that has been overtaken ends as both done and failed, so code waiting on isDone() is
    // released and can tell that its scene never came.
    EXPECT_TRUE(slow->isDone());
    EXPECT_TRUE(slow->failed());
    std::filesystem::remove_all(folder);
}

TEST(Moments, AnglesReadBackWithoutNegativeZero) {
    // A quaternion holds half angles, so 360 degrees gives a w near -1 instead of 1, and signs can
    // flip on the way back.
    const platform::Vec3 angles[] = {{0, 0, 0}, {0, -0.0f, 0}, {0, 360, 0}, {-0.0f, 180, -0.0f}};
    for (const platform::Vec3& a : angles) {
        const platform::Vec3 back = platform::eulerFromQuat(platform::quatFromEuler(a));
        // Negative zero equals zero in a comparison, so only the sign bit tells them apart. Small
        // negative values that are not zero are accepted.
        for (float v : {back.x, back.y, back.z}) EXPECT_FALSE(v == 0 && std::signbit(v)) << a.x << " " << a.y;
    }
}

}  // namespace
