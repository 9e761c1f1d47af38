// The physics world's frame cost must not grow with objects it does not own: one frame
// (one fixed step) of 20 sliding bodies, alone and among 20,000 plain objects that carry
// nothing physical. `vs_alone` on the crowded case is its time per frame over the lone
// scene's, measured side by side in the same run (the aim is at most 1.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/setup/standard_setup.h"

namespace {

using platform::Vec3;

constexpr int kBodies = 20;
constexpr int kPlainObjects = 20000;
constexpr double kStep = 1.0 / 120;

// A component with no moments of its own: it only exists.
class PlainMarker : public platform::Component {
    STUNT_COMPONENT(PlainMarker)
public:
    int value = 0;
};

// Twenty boxes over a wide floor, each in a lane of its own, held at their height and
// swinging to and fro on a spring without damping: the same work every frame, for as
// long as the benchmark runs, and little of it, so that any cost of the bystanders shows.
struct SlidingScene {
    platform::PrefsStore prefs;
    platform::StandardEngine engine{prefs};
    platform::PhysicsSystem& physics;
    std::vector<platform::RigidBody*> bodies;

    explicit SlidingScene(int plainObjects)
        : physics(
              static_cast<platform::PhysicsSystem&>(engine.addSystem(std::make_unique<platform::PhysicsSystem>()))) {
        auto& floor = engine.createObject("Floor");
        floor.transform().setPosition({0, -1.5f, 0});
        auto& ground = floor.addComponent<platform::BoxCollider>();
        ground.size = {200, 1, 200};
        ground.friction = 0;
        for (int i = 0; i < kBodies; ++i) {
            auto& o = engine.createObject("Body");
            o.transform().setPosition({0, 0.5f, lane(i)});
            auto& box = o.addComponent<platform::BoxCollider>();
            box.friction = 0;
            box.restitution = 0;
            auto& body = o.addComponent<platform::RigidBody>();
            body.mass = 10;
            body.linearDamping = 0;
            body.setConstraints(platform::kFreezeRotation | platform::kFreezePositionY);
            body.setVelocity({8, 0, 0});
            bodies.push_back(&body);
        }
        for (int i = 0; i < plainObjects; ++i) engine.createObject("Plain").addComponent<PlainMarker>().value = i;
        for (int i = 0; i < 120; ++i) frame();  // under way, every list merged
    }

    static float lane(int i) {
        constexpr int kMiddle = kBodies / 2;
        return static_cast<float>(i - kMiddle) * 4.0f;
    }

    void frame() {
        for (platform::RigidBody* b : bodies) b->addForce(Vec3(-b->transform().position().x * 40.0f, 0, 0));
        engine.tick(kStep);
    }
};

double secondsPerFrame(SlidingScene& scene, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) scene.frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_Physics20Bodies(benchmark::State& state) {
    SlidingScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.frame();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["steps"] = static_cast<double>(scene.physics.stepCount());
    if (state.range(0) > 0) {
        // The lone scene and this one again, in turns, so both see the same machine.
        SlidingScene alone(0);
        double crowdedTime = 0, aloneTime = 0;
        for (int round = 0; round < 5; ++round) {
            crowdedTime += secondsPerFrame(scene, 400);
            aloneTime += secondsPerFrame(alone, 400);
        }
        state.counters["vs_alone"] = crowdedTime / aloneTime;
    }
}
BENCHMARK(BM_Physics20Bodies)->Arg(0)->Arg(kPlainObjects)->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace
