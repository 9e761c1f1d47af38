// One frame of a busy scene, and one durable save of the store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/runtime.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

namespace {

// A component that does the least a behaviour does: read the clock and move.
class Spinner : public platform::Component {
    STUNT_COMPONENT(Spinner)
public:
    float angle = 0;
    void onFrame() override { angle += 90.0f * engine().clock().deltaTime(); }
};

class Counter : public platform::Component {
    STUNT_COMPONENT(Counter)
public:
    int frames = 0;
    void onFrame() override { ++frames; }
    void onAfterFrame() override {
        if (frames > 1000000) frames = 0;
    }
};

class Drifter : public platform::Component {
    STUNT_COMPONENT(Drifter)
public:
    void onAfterFrame() override {
        auto& t = transform();
        t.setLocalPosition(t.localPosition() + platform::Vec3(0, 0, 0.01f));
    }
};

void BM_FrameOf2000Objects(benchmark::State& state) {
    app::Runtime runtime({});
    platform::Engine& engine = runtime.engine();
    for (int i = 0; i < 2000; ++i) {
        auto& o = engine.createObject("Object" + std::to_string(i));
        o.addComponent<Spinner>();
        o.addComponent<Counter>();
        o.addComponent<Drifter>();
    }
    engine.tick(1.0 / 60);  // first frames out of the way
    for (auto _ : state) engine.tick(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 6000);
}
BENCHMARK(BM_FrameOf2000Objects)->Unit(benchmark::kMicrosecond);

void BM_DurableSave(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("stuntrun-bench-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::PrefsStore store(dir / "prefs.json", nullptr);
    // A store as full as a player's after every level and car.
    store.setFloat(state::kSound, 1);
    store.setString(state::kControl, "tlt");
    store.setInt(state::kUnlockedLevel, 16);
    for (int level = 1; level <= 15; ++level) store.setFloat(state::starKey(level), 0.8f);
    for (auto key : state::kCarKeys) store.setInt(key, 1);
    int cash = 0;
    for (auto _ : state) {
        store.setInt(state::kCash, ++cash);
        benchmark::DoNotOptimize(store.save());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DurableSave)->Unit(benchmark::kMicrosecond);

}  // namespace
