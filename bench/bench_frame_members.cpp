// One whole frame of a small playing scene (20 physics bodies, a canvas of 20 UI
// elements) with every system of a headless run and the renderer's CPU side (the scene
// batch and the UI's triangles), beside the same scene sharing the world with 20,000
// objects that no system owns. Systems keep their own members, so the second should
// cost about what the first does.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/runtime.h"
#include "bench/hud_fonts.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/font_atlas.h"
#include "platform/render/mesh.h"
#include "platform/render/scene_batch.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"

namespace {

// Data that only game code reads: no system has a reason to look at it.
class Waypoint : public platform::Component {
    STUNT_COMPONENT(Waypoint)
public:
    float radius = 2;
};

void buildScene(platform::Engine& engine, int unrelated) {
    auto& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<platform::BoxCollider>().size = {200, 1, 200};
    for (int i = 0; i < 20; ++i) {
        auto& crate = engine.createObject("Crate");
        const int column = i % 5, row = i / 5;
        crate.transform().setPosition({static_cast<float>(column) * 3, 1.0f + static_cast<float>(row) * 2.5f, 0});
        crate.addComponent<platform::MeshFilter>();
        crate.addComponent<platform::BoxCollider>();
        crate.addComponent<platform::RigidBody>().mass = 50;
    }
    auto& canvas = engine.createObject("Canvas");
    canvas.addComponent<platform::RectTransform>();
    canvas.addComponent<platform::Canvas>();
    for (int i = 0; i < 20; ++i) {
        auto& button = engine.createObject("Button", &canvas);
        button.transform().setLocalPosition({static_cast<float>(i) * 40.0f - 400, 0, 0});
        button.addComponent<platform::RectTransform>().size = {36, 36};
        button.addComponent<platform::FillImage>();
        button.addComponent<platform::UiButton>();
    }
    auto& route = engine.createObject("Route");
    for (int i = 0; i < unrelated; ++i) engine.createObject("Point", &route).addComponent<Waypoint>();
}

void BM_FrameWithUnrelatedObjects(benchmark::State& state) {
    const int unrelated = static_cast<int>(state.range(0));
    app::Runtime runtime{app::RuntimeOptions{}};
    platform::Engine& engine = runtime.engine();
    buildScene(engine, unrelated);
    const bench::HudFonts hud;
    platform::SceneBatch batch;
    platform::UiDrawList ui;
    auto frame = [&] {
        engine.tick(1.0 / 60);
        batch.update(engine);
        ui.build(engine, hud.atlas, hud.fonts, nullptr);
    };
    // Past the first frames, where everything new is set up once.
    for (int i = 0; i < 10; ++i) frame();
    for (auto _ : state) frame();
    state.counters["ui_elements"] = ui.elements();
    state.counters["meshes"] = batch.objects();
    state.counters["unrelated_objects"] = unrelated;
}
BENCHMARK(BM_FrameWithUnrelatedObjects)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
