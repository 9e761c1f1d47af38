// A whole mission of level 1 under the autopilot, with its run recorded (as every
// mission's is) and without, beside the same level stepped by the physics alone, all in
// frames of 1/60 s of game time per second of work.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/runtime.h"
#include "mission/GameManager.h"
#include "platform/content/scene_files.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle_controller.h"
#include "runs/RunRecorder.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::string gameplayText() {
    std::ifstream in(STUNT_CONTENT_DIR "/scenes/_GamePlay.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The gameplay scene for level 1, engine started and the autopilot driving; its run
// recorded unless `record` is off (the car then drives as recorded, on quantised
// inputs, but nothing is kept).
void startMission(app::Runtime& runtime, const std::string& text, bool record = true) {
    platform::Engine& engine = runtime.engine();
    runtime.prefs().setInt("currentlevel", 1);
    runtime.prefs().setInt("tut", 1);
    std::string error;
    auto doc = platform::parseSceneText(text, "_GamePlay.json", error);
    engine.replaceActiveScene(runtime.sceneFiles().buildScene(engine, doc, "_GamePlay.json", "_GamePlay", error),
                              false);
    if (auto* recorder = engine.findComponent<RunRecorder>()) recorder->record = record;
    engine.tick(kFrame);
    GameManager::instance->StartEngine();
    // Switched on, the autopilot takes the car from the player.
    engine.createObject("Autopilot").addComponent<platform::Autopilot>();
}

// Sets up a fresh mission for every iteration, untimed, then times `drive`, which
// returns how many game frames it ran.
template <class Drive>
void timeMissions(benchmark::State& state, Drive drive, bool record = true) {
    const std::string text = gameplayText();
    std::int64_t frames = 0;
    std::unique_ptr<app::Runtime> runtime;
    for (auto _ : state) {
        state.PauseTiming();
        runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
        startMission(*runtime, text, record);
        // The heap gathers the set-up's freed blocks (the parsed scene, the last
        // mission) now, not at the first allocation of the timed frames.
        malloc_trim(0);
        state.ResumeTiming();
        frames += drive(*runtime);
    }
    state.counters["game_frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}

// Until the finish has brought the car to rest and completed the mission.
std::int64_t toTheEnd(app::Runtime& runtime) {
    std::int64_t frames = 0;
    while (!GameManager::mc && frames < 100000) {
        runtime.engine().tick(kFrame);
        ++frames;
    }
    return frames;
}

void BM_MissionLevel1_FullGame(benchmark::State& state) { timeMissions(state, toTheEnd); }
BENCHMARK(BM_MissionLevel1_FullGame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same mission, the same drive, with nothing kept: the recording's cost is the
// difference.
void BM_MissionLevel1_NotRecorded(benchmark::State& state) { timeMissions(state, toTheEnd, false); }
BENCHMARK(BM_MissionLevel1_NotRecorded)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MissionLevel1_PhysicsAlone(benchmark::State& state) {
    timeMissions(state, [](app::Runtime& runtime) {
        platform::Engine& engine = runtime.engine();
        auto* physics = engine.system<platform::PhysicsSystem>();
        auto* car = engine.findComponent<platform::VehicleController>();
        car->inputs.throttle = 0.6f;
        car->pushInputs();
        // As many frames as a mission takes, stepping nothing but the world.
        constexpr std::int64_t kFrames = 1200;
        platform::FixedStep fixedStep;
        for (std::int64_t i = 0; i < kFrames; ++i) {
            engine.clock().advance(kFrame);
            physics->onPhysics(engine, fixedStep.stepsFor(engine.clock().deltaTime()));
        }
        return kFrames;
    });
}
BENCHMARK(BM_MissionLevel1_PhysicsAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
