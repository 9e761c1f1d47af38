// A whole mission of level 1 under the autopilot, beside the same level stepped by the
// physics alone, both in frames of 1/60 s of game time per second of work.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/runtime.h"
#include "mission/GameManager.h"
#include "platform/content/scene_files.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/input_feeder.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::string gameplayText() {
    std::ifstream in(STUNT_CONTENT_DIR "/scenes/_GamePlay.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The gameplay scene for level 1, engine started and the autopilot driving.
void startMission(app::Runtime& runtime, const std::string& text) {
    platform::Engine& engine = runtime.engine();
    runtime.prefs().setInt("currentlevel", 1);
    runtime.prefs().setInt("tut", 1);
    std::string error;
    auto doc = platform::parseSceneText(text, "_GamePlay.json", error);
    engine.replaceActiveScene(runtime.sceneFiles().buildScene(engine, doc, "_GamePlay.json", "_GamePlay", error), false);
    engine.tick(kFrame);
    GameManager::instance->StartEngine();
    for (platform::Component* c : engine.components())
        if (auto* feeder = dynamic_cast<platform::VehicleInputFeeder*>(c)) feeder->setEnabled(false);
    engine.createObject("Autopilot").addComponent<platform::Autopilot>();
}

void BM_MissionLevel1_FullGame(benchmark::State& state) {
    const std::string text = gameplayText();
    std::int64_t frames = 0;
    std::unique_ptr<app::Runtime> runtime;
    for (auto _ : state) {
        state.PauseTiming();
        runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
        startMission(*runtime, text);
        state.ResumeTiming();
        // Until the finish has brought the car to rest and completed the mission.
        while (!GameManager::mc && frames < 100000) {
            runtime->engine().tick(kFrame);
            ++frames;
        }
        benchmark::DoNotOptimize(GameManager::mc);
    }
    state.counters["game_frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MissionLevel1_FullGame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MissionLevel1_PhysicsAlone(benchmark::State& state) {
    const std::string text = gameplayText();
    std::int64_t frames = 0;
    std::unique_ptr<app::Runtime> runtime;
    for (auto _ : state) {
        state.PauseTiming();
        runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
        startMission(*runtime, text);
        platform::Engine& engine = runtime->engine();
        auto* physics = engine.system<platform::PhysicsSystem>();
        auto* car = engine.findComponent<platform::VehicleController>();
        car->throttleInput = 0.6f;
        car->pushInputs();
        state.ResumeTiming();
        // The same number of frames a mission takes, stepping nothing but the world.
        for (int i = 0; i < 1200; ++i) {
            engine.clock().advance(kFrame);
            physics->onPhysics(engine);
            ++frames;
        }
    }
    state.counters["game_frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MissionLevel1_PhysicsAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
