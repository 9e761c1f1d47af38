// One frame of what the eye, the ear and the UI do on the CPU (the scene batch, the UI's
// triangles, a touch's hit test, the main camera for the renderer and the listener) for
// 20 meshes and 20 UI elements, with and without 20,000 unrelated objects in the world.
// Those objects each carry a component none of these systems owns; a frame should not
// notice them (goal: at most 1.2 times the frame without them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "bench/hud_fonts.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/font_atlas.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh.h"
#include "platform/render/scene_batch.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

// Something of the game's that none of the drawing or UI systems owns.
class Unrelated : public platform::Component {
    STUNT_COMPONENT(Unrelated)
public:
    int value = 0;
};

constexpr int kMeshes = 20, kUiElements = 20, kUnrelated = 20000;

class World {
public:
    explicit World(int unrelated) {
        platform::Engine& engine = runtime_.engine();
        engine.app().setScreenSize(1280, 720);
        engine.createObject("Lighting").addComponent<platform::SceneLighting>();
        auto& eye = engine.createObject("MainCamera");
        eye.addComponent<platform::Camera>().main = true;
        eye.transform().setPosition({0, 3, -12});
        for (int i = 0; i < kMeshes; ++i) {
            auto& o = engine.createObject("Mesh" + std::to_string(i));
            o.addComponent<platform::MeshFilter>();
            const int column = i % 5, row = i / 5;
            o.transform().setPosition({static_cast<float>(column) * 2.0f, 0, static_cast<float>(row) * 2.0f});
            meshes_.push_back(&o);
        }
        auto& canvas = engine.createObject("Canvas");
        canvas.addComponent<platform::Canvas>();
        for (int i = 0; i < kUiElements; ++i) {
            auto& o = engine.createObject("Element" + std::to_string(i), &canvas);
            auto& rect = o.addComponent<platform::RectTransform>();
            rect.size = {120, 60};
            const int column = i % 5, row = i / 5;
            o.transform().setLocalPosition(
                {static_cast<float>(column) * 130.0f - 260, static_cast<float>(row) * 70.0f, 0});
            if (i % 4 == 3) {
                o.addComponent<platform::TextLabel>().setText("Level " + std::to_string(i));
            } else {
                o.addComponent<platform::FillImage>().picture = "panel";
                o.addComponent<platform::UiButton>();
            }
        }
        for (int i = 0; i < unrelated; ++i)
            engine.createObject("Unrelated" + std::to_string(i)).addComponent<Unrelated>();
        for (int i = 0; i < 3; ++i) engine.tick(1.0 / 60);
        frame();
    }

    // The CPU side of one drawn frame, and the hit test of one touch.
    void frame() {
        const platform::Engine& engine = runtime_.engine();
        meshes_[0]->transform().setPosition({0, 0, z_ += 0.01f});    // the car moves
        benchmark::DoNotOptimize(platform::findMainCamera(engine));  // the renderer's eye
        benchmark::DoNotOptimize(batch_.update(engine));
        list_.build(engine, fonts().atlas, fonts().fonts, nullptr);
        benchmark::DoNotOptimize(list_.vertices().data());
        benchmark::DoNotOptimize(platform::UiSystem::hitAt(runtime_.engine(), {640, 360}));
        benchmark::DoNotOptimize(platform::findMainCamera(engine));  // the listener
    }
    int drawnElements() const { return list_.elements(); }
    int meshObjects() const { return batch_.objects(); }

private:
    static bench::HudFonts& fonts() {
        static bench::HudFonts f;
        return f;
    }
    app::Runtime runtime_{app::RuntimeOptions{}};
    std::vector<platform::SceneObject*> meshes_;
    platform::SceneBatch batch_;
    platform::UiDrawList list_;
    float z_ = 0;
};

void BM_DrawAndUiFrame(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    for (auto _ : state) world.frame();
    state.counters["meshes"] = world.meshObjects();
    state.counters["ui elements"] = world.drawnElements();
}
BENCHMARK(BM_DrawAndUiFrame)->Arg(0)->Arg(kUnrelated)->Unit(benchmark::kMicrosecond);

// Both worlds side by side, timed in turns so the machine's mood falls on both alike;
// "ratio" is the frame with the unrelated objects over the frame without (best of the
// rounds for each).
void BM_DrawAndUiFrameRatio(benchmark::State& state) {
    World without(0), with(kUnrelated);
    using Clock = std::chrono::steady_clock;
    auto time = [](World& w, int frames) {
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) w.frame();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
    };
    double bestWithout = 1e30, bestWith = 1e30;
    for (auto _ : state) {
        bestWithout = std::min(bestWithout, time(without, 200));
        bestWith = std::min(bestWith, time(with, 200));
    }
    state.counters["without us"] = bestWithout;
    state.counters["with us"] = bestWith;
    state.counters["ratio"] = bestWith / bestWithout;
}
BENCHMARK(BM_DrawAndUiFrameRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
