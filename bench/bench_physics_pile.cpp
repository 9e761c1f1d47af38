// A pile of copies of one trap's beam in one place, as many as a scene file may hold: a
// step must not stall however the beams are piled. Each frame is one fixed step;
// `per_game_second` is the CPU a second of play costs (120 steps), `pairs` the pairs of
// overlapping bounds the world holds and `tested` the pairs of bounds the last step's
// searches tested.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/setup/standard_setup.h"

namespace {

constexpr double kStep = 1.0 / 120;

enum class Beam { Fixed, Swinging, Loose };

// Beams 8.4 m long standing in one place above a floor: fixed colliders, kinematic
// beams that swing together as a trap's arm does, or loose dynamic beams.
struct PileScene {
    platform::PrefsStore prefs;
    platform::StandardEngine engine{prefs};
    platform::PhysicsSystem& physics;
    std::vector<platform::SceneObject*> beams;
    Beam kind;
    int frames = 0;

    PileScene(Beam kind, int count)
        : physics(static_cast<platform::PhysicsSystem&>(engine.addSystem(std::make_unique<platform::PhysicsSystem>()))),
          kind(kind) {
        // The world's warning that it became a crowd is expected here.
        engine.log().setPrintLevel(platform::LogLevel::Error);
        auto& floor = engine.createObject("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<platform::BoxCollider>().size = {100, 1, 100};
        for (int i = 0; i < count; ++i) {
            auto& o = engine.createObject("Beam");
            o.transform().setPosition({0, 1, 0});
            o.addComponent<platform::BoxCollider>().size = {8.4f, 0.5f, 0.5f};
            if (kind != Beam::Fixed) {
                auto& body = o.addComponent<platform::RigidBody>();
                body.mass = 500;
                body.isKinematic = kind == Beam::Swinging;
            }
            beams.push_back(&o);
        }
        for (int i = 0; i < 2; ++i) frame();  // the beams join the world and settle into it
    }

    void frame() {
        if (kind == Beam::Swinging) {
            const float yaw = 55.0f * std::sin(static_cast<float>(frames) * static_cast<float>(kStep) * 2.1f);
            for (platform::SceneObject* b : beams) b->transform().setLocalEulerAngles({0, yaw, 0});
        }
        engine.tick(kStep);
        ++frames;
    }
};

void BM_PhysicsPile(benchmark::State& state) {
    PileScene scene(static_cast<Beam>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) scene.frame();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["per_game_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStep,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pairs"] = scene.physics.overlappingPairs();
    state.counters["tested"] = static_cast<double>(scene.physics.boundsTested());
}
// kind: 0 fixed, 1 swinging, 2 loose; 4,096 beams are as many colliders as a scene file may hold.
BENCHMARK(BM_PhysicsPile)
    ->ArgNames({"kind", "beams"})
    ->ArgsProduct({{0, 1, 2}, {1000, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

}  // namespace
