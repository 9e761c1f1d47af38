// Trace events a reader of a run relies on: components switched after their scene's
// first frame, audio sources, and the frames of an asynchronous build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "tests/support/prefs_dir.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

// The sink set in the constructor holds this object's address, so a Recorded must not be copied or
// moved, and no frame may run once it is gone. It sees only what is traced after it was made.
struct Recorded {
    std::vector<nlohmann::json> events;
    explicit Recorded(test::TestRuntime& rt) {
        rt.engine().trace().setSink([this](const nlohmann::json& e) { events.push_back(e); });
    }
    // Returns copies in the order they were traced. The result is a snapshot: events that come
    // later are not added to it.
    std::vector<nlohmann::json> named(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e["event"] == name) out.push_back(e);
        return out;
    }
};

TEST(TraceEvents, AComponentSwitchedAfterTheFirstFrameIsTracedWithPathClassAndValue) {
    test::TestRuntime rt;
    rt.loadScene(R"({"objects": [{"name": "Canvas", "children": [{"name": "Bar",
                    "components": [{"type": "Probe"}]}]}]})");
    Recorded rec(rt);
    auto& probe = rt.component<test::Probe>("Canvas/Bar");
    probe.setEnabled(false);  // the scene's own set-up, before its first frame
    rt.frames(1);
    // The switch to false above changed the value and still left no event, even after the frame
    // had run.
    EXPECT_TRUE(rec.named("enabled").empty());
    probe.setEnabled(true);
    probe.setEnabled(true);  // no change, no event
    // No frame runs between the switch and this read, so the event has to be traced inside
    // setEnabled itself.
    auto enabled = rec.named("enabled");
    ASSERT_EQ(enabled.size(), 1u);
    EXPECT_EQ(enabled[0]["path"], "Canvas/Bar");
    EXPECT_EQ(enabled[0]["component"], "Probe");
    EXPECT_EQ(enabled[0]["value"], true);
}

TEST(TraceEvents, AnAudioSourceTracesPlayVolumeAndStopWithItsClip) {
    test::TestRuntime rt;
    rt.loadScene(R"({"objects": [{"name": "Radio", "components": [
                    {"type": "AudioSource", "clip": "music", "volume": 0.5, "loop": true, "playOnAwake": true}]}]})");
    Recorded rec(rt);
    rt.frames(1);
    auto& source = rt.component<platform::AudioSource>("Radio");
    source.play();
    source.setVolume(0.25f);
    source.setVolume(0.25f);
    source.stop();
    source.stop();  // nothing playing: nothing to tell
    auto events = rec.named("source");
    // The source has playOnAwake and is also played by hand, yet one play is expected. The
    // repeated volume and the second stop add nothing either.
    ASSERT_EQ(events.size(), 3u);
    const char* actions[] = {"play", "volume", "stop"};
    // The play carries the volume from the scene text, and the stop carries the one set last. Both
    // 0.5 and 0.25 are exact as float and as double, so they can be compared without a tolerance.
    const double volumes[] = {0.5, 0.25, 0.25};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i]["path"], "Radio");
        EXPECT_EQ(events[i]["clip"], "music");
        EXPECT_EQ(events[i]["action"], actions[i]);
        EXPECT_DOUBLE_EQ(events[i]["volume"].get<double>(), volumes[i]);
    }
}

TEST(TraceEvents, EveryFrameOfAnAsynchronousBuildTracesItsProgress) {
    const auto folder = test::tempFolder("stuntrun-loading-events");
    std::filesystem::create_directories(folder);
    nlohmann::json objects = nlohmann::json::array();
    // 200 objects at 40 a frame make five slices, which with the reading frame gives six events.
    for (int i = 0; i < 200; ++i) objects.push_back({{"name", "O" + std::to_string(i)}});
    std::ofstream(folder / "big.json") << nlohmann::json{{"objects", objects}}.dump();
    test::TestRuntime rt;
    platform::SceneFiles files(folder, rt.runtime().registry());
    rt.engine().scenes().setSource(&files);
    rt.engine().app().setAsyncUploadTimeSlice(1);  // 40 objects a frame
    Recorded rec(rt);
    auto load = rt.engine().scenes().loadAsync("big");
    // The loop below raises the count only after isDone() has said no, so when the load finishes
    // within the limit this equals the number of frames run.
    int frames = 0;
    while (!load->isDone() && frames++ < 50) rt.frames(1);
    auto loading = rec.named("loading");
    ASSERT_EQ(loading.size(), static_cast<std::size_t>(frames));  // the reading frame and each built slice
    for (std::size_t i = 0; i < loading.size(); ++i) {
        EXPECT_EQ(loading[i]["scene"], "big");
        if (i > 0) {
            // Strictly greater: each slice has to move the progress on, and a repeated value
            // fails.
            EXPECT_GT(loading[i]["progress"].get<double>(), loading[i - 1]["progress"].get<double>());
        }
    }
    // The reading frame builds nothing yet, so it reports exactly 0.
    EXPECT_EQ(loading.front()["progress"], 0.0);
    EXPECT_EQ(loading.back()["progress"], 1.0);
    std::filesystem::remove_all(folder);
}

}  // namespace
