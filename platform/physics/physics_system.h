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

    // Builds `body` afresh now, keeping its motion; its wheel mount sets it up again
    // (a car given other car data).
    void rebuildBody(RigidBody& body);

    Vec3 gravity() const { return {0, -9.81f, 0}; }

private:
    std::unique_ptr<BulletWorld> world_;
};

}  // namespace platform
