// The gameplay scene loaded as the level screen loads it: asynchronously, in frames of
// 1/60 s, with the upload budget the level screen sets, until it replaces the scene.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/runtime.h"
#include "platform/core/engine.h"
#include "platform/core/scene_loader.h"

namespace {

void BM_AsyncLoadGameplay(benchmark::State& state) {
    std::int64_t frames = 0;
    std::unique_ptr<app::Runtime> runtime;
    for (auto _ : state) {
        state.PauseTiming();
        runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
        platform::Engine& engine = runtime->engine();
        // Level 1, as the level screen leaves it: the scene builds that level's course.
        runtime->prefs().setInt("currentlevel", 1);
        engine.app().setAsyncUploadBufferSize(256);
        engine.app().setAsyncUploadTimeSlice(15);
        state.ResumeTiming();
        const auto load = engine.scenes().loadAsync("_GamePlay");
        while (!load->isDone()) {
            engine.tick(1.0 / 60);
            ++frames;
        }
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AsyncLoadGameplay)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
