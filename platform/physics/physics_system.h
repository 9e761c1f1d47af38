#pragma once
// The physics world of the active scene: Bullet behind a plain interface. It runs the
// fixed steps the frame owes it (FixedStep: 120 Hz of scaled time), builds bodies for
// the colliders, rigid bodies and hinge joints the engine announces (its members, see
// System), rides bodies on raycast wheels for their `WheelMount`s (wheeled_body.h),
// writes dynamic poses back to their transforms, and after each step reports trigger and
// contact events to components. Nothing here includes Bullet; the world lives in
// bullet_world.cpp.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/fixed_step.h"
#include "platform/core/math.h"
#include "platform/core/system.h"

namespace platform {

class Collider;
class RigidBody;
class BulletWorld;

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    SceneObject* object = nullptr;  // the object of the collider that was hit
    Collider* collider = nullptr;
};

class PhysicsSystem final : public System {
public:
    // At most this many pairs of overlapping bounds in one world, each with its contact
    // points: a course with a car on it holds about ten, a pile of bodies in one place
    // would hold millions. Bodies past it pass through what they overlap.
    static constexpr int kMaxPairs = 1024;
    // The pairs of bounds the searches for pairs may test between two steps before the
    // world counts as a crowd (bodies piled in one place), and what a crowd's searches
    // test in a step. A level's first frame, with every piece of its course, tests under
    // 700; a step of driving, under 20.
    static constexpr int kSearchBudget = 16384;

    PhysicsSystem();
    ~PhysicsSystem() override;

    // Components announced since the last frame join the world here, at the start of
    // the frame in which the engine's frame lists take them in.
    void onInput(Engine& engine) override;
    void onPhysics(Engine& engine, int steps) override;
    void onComponentAdded(Component& component) override;
    void onComponentChanged(Component& component) override;
    void onComponentRemoved(Component& component) override;
    void onObjectRemoved(SceneObject& object) override;
    void onSceneActivated(Engine& engine) override;

    // The first non-trigger collider along the ray, within `maxDistance`; with
    // `fixedOnly`, only what does not move on its own (the scenery and the animated
    // traps), never a car or a loose piece: what a camera must not look through.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      bool fixedOnly = false) const;

    // One fixed step now, with the scene as it stands (tools and benchmarks).
    void stepOnce(Engine& engine);
    std::uint64_t stepCount() const;
    // The pairs of overlapping bounds the world holds, and the pairs of bounds the last
    // step's searches tested, with those of the bodies that joined before it (tools,
    // benchmarks and tests).
    int overlappingPairs() const;
    std::uint64_t boundsTested() const;

    // Builds `body` afresh now, keeping its motion; its wheel mount sets it up again
    // (a car given other car data).
    void rebuildBody(RigidBody& body);

    Vec3 gravity() const { return {0, -9.81f, 0}; }

private:
    std::unique_ptr<BulletWorld> world_;
};

}  // namespace platform
