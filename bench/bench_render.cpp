// What the renderer does on the CPU each frame for the showcase: baking the scene batch
// when the car moves, picking what the eye and the sun's map can see, and building the
// HUD's triangles. No GPU needed.
#include <benchmark/benchmark.h>

#include "app/runtime.h"
#include "bench/hud_fonts.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/font_atlas.h"
#include "platform/render/render_view.h"
#include "platform/render/scene_batch.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_draw_list.h"

namespace {

// Each benchmark below builds its own copy before its timed loop, so loading the scene and the
// three warm-up ticks are not measured.
struct Showcase {
    app::Runtime runtime{app::RuntimeOptions{}};
    Showcase() {
        runtime.engine().scenes().load("showcase");
        for (int i = 0; i < 3; ++i) runtime.engine().tick(1.0 / 60);
    }
};

// The first update, before the loop, takes the initial build of the batch out of the timing; what
// is left is the cost of an update after one object has moved.
void BM_SceneBatchCarMoving(benchmark::State& state) {
    Showcase s;
    platform::SceneObject* car = s.runtime.engine().findByName("Car");
    platform::SceneBatch batch;
    batch.update(s.runtime.engine());
    float z = 0;
    for (auto _ : state) {
        // z grows by 0.3 on each pass, so the car is somewhere new each time and the batch cannot
        // find the scene unchanged.
        car->transform().setPosition({0, 0, z += 0.3f});
        benchmark::DoNotOptimize(batch.update(s.runtime.engine()));
    }
    state.counters["vertices"] = static_cast<double>(batch.size());
}
BENCHMARK(BM_SceneBatchCarMoving)->Unit(benchmark::kMicrosecond);

// The baseline for the moving case: nothing changes and no tick runs between updates, so this is
// what an update costs when there is nothing new to bake.
void BM_SceneBatchStill(benchmark::State& state) {
    Showcase s;
    platform::SceneBatch batch;
    batch.update(s.runtime.engine());
    for (auto _ : state) benchmark::DoNotOptimize(batch.update(s.runtime.engine()));
}
BENCHMARK(BM_SceneBatchStill)->Unit(benchmark::kMicrosecond);

// Picking what a frame submits, from the showcase's camera and a sun's map around it.
void BM_SceneBatchCull(benchmark::State& state) {
    Showcase s;
    platform::SceneBatch batch;
    batch.update(s.runtime.engine());
    const platform::Camera* camera = platform::findMainCamera(s.runtime.engine());
    const platform::Transform& eye = camera->transform();
    // Both matrices are worked out once, outside the loop, so that only the culling itself is
    // timed.
    const platform::Mat4 eyeViewProj =
        platform::glPerspective(camera->fieldOfView, 16.0f / 9, camera->nearClip, camera->farClip) *
        platform::glViewMatrix(eye);
    const platform::Mat4 sun = platform::sunViewProjection({0.3f, -1, 0.4f}, eye.position(), 45, 1024);
    for (auto _ : state) {
        batch.cull(eyeViewProj, sun);
        benchmark::DoNotOptimize(batch.opaqueRanges().vertices);
    }
    // Read "opaque" and "shadow" against "of", the index count of the whole batch: their share of
    // it is what survived each cull.
    state.counters["opaque"] = static_cast<double>(batch.opaqueRanges().vertices);
    state.counters["shadow"] = static_cast<double>(batch.shadowRanges().vertices);
    state.counters["of"] = static_cast<double>(batch.indexCount());
}
BENCHMARK(BM_SceneBatchCull)->Unit(benchmark::kMicrosecond);

void BM_HudDrawList(benchmark::State& state) {
    Showcase s;
    // Fonts and atlas are baked once here; the loop times only the rebuilding of the triangles,
    // from a HUD that stays the same.
    const bench::HudFonts hud;
    platform::UiDrawList list;
    for (auto _ : state) {
        list.build(s.runtime.engine(), hud.atlas, hud.fonts, nullptr);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["elements"] = list.elements();
}
BENCHMARK(BM_HudDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
