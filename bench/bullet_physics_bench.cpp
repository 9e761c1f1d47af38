// Physics steps of one car on a 2 km course with 50 trigger zones and 20 moving
// kinematic hazards: through our physics system (one engine frame per step, so every
// frame's bookkeeping is counted against a single step), and bare Bullet stepping the
// same world in the same process.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/mesh.h"
#include "platform/setup/standard_setup.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

using platform::Vec3;

constexpr float kCourseLength = 2000, kCourseWidth = 20, kCell = 2;
constexpr int kZones = 50, kHazards = 20;
constexpr double kStep = 1.0 / 120;

// The course: a grid of 10 x 1000 cells, 20,000 triangles.
std::shared_ptr<platform::MeshData> courseMesh() {
    // Vertices are laid row by row along z, 11 to a row and 1001 rows. The index arithmetic below
    // relies on that order.
    auto m = std::make_shared<platform::MeshData>();
    const int nx = static_cast<int>(kCourseWidth / kCell), nz = static_cast<int>(kCourseLength / kCell);
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) {
            // x runs from -10 to 10, centred on the road, while z runs from 0 to 2000.
            const float fx = x * kCell - kCourseWidth / 2, fz = z * kCell;
            m->positions.push_back({fx, 0.05f * std::sin(fz * 0.05f), fz});  // a gently rolling road
        }
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // a and b are neighbours in one row, c and d the same two in the next. For z = 1, x =
            // 2 they are 13, 14, 24 and 25. Both triangles are wound so that the cross product of
            // their edges points up; swapping two indices would turn a face downwards.
            const std::uint32_t a = z * (nx + 1) + x, b = a + 1, c = a + (nx + 1), d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    m->recomputeNormals();
    return m;
}

// Spreads the zones 39.2 m apart, from z = 20 for the first to 1940.8 for the last.
Vec3 zonePosition(int i) { return {0, 2, 20 + i * (kCourseLength - 40) / kZones}; }
// The position depends only on the index and the step, so both benchmarks can replay the same
// motion. Odd hazards circle around x = 14 and even ones around -14, swinging 3 m sideways, so
// their centres stay 11 to 17 m from the middle of a road that is 10 m wide on either side.
Vec3 hazardPosition(int i, std::uint64_t step) {
    const float phase = static_cast<float>(step) * static_cast<float>(kStep) * 2 + static_cast<float>(i);
    return {(i % 2 ? 14.0f : -14.0f) + 3 * std::sin(phase), 2, 50 + i * 95.0f + 4 * std::cos(phase)};
}

void BM_PhysicsStepOurSystem(benchmark::State& state) {
    // Declared before the engine that is built on it, so it is destroyed after it.
    platform::PrefsStore prefs;
    platform::StandardEngine engine(prefs);
    auto& physics =
        static_cast<platform::PhysicsSystem&>(engine.addSystem(std::make_unique<platform::PhysicsSystem>()));
    auto& course = engine.createObject("Course");
    // The mesh is set on the filter before the collider is added; the collider is given none of
    // its own here.
    course.addComponent<platform::MeshFilter>().setMesh(courseMesh());
    course.addComponent<platform::MeshCollider>();
    for (int i = 0; i < kZones; ++i) {
        auto& z = engine.createObject("Zone");
        z.transform().setPosition(zonePosition(i));
        auto& c = z.addComponent<platform::BoxCollider>();
        c.size = {kCourseWidth, 4, 2};
        c.isTrigger = true;
    }
    std::vector<platform::SceneObject*> hazards;
    for (int i = 0; i < kHazards; ++i) {
        auto& h = engine.createObject("Hazard");
        h.transform().setPosition(hazardPosition(i, 0));
        h.addComponent<platform::BoxCollider>().size = {2, 2, 2};
        h.addComponent<platform::RigidBody>().isKinematic = true;
        hazards.push_back(&h);
    }
    auto& car = engine.createObject("Car");
    car.setTag("Player");
    car.transform().setPosition({0, 0.8f, 2});
    auto& vc = car.addComponent<platform::VehicleController>();
    car.addComponent<platform::RigidBody>();
    auto& box = car.addComponent<platform::BoxCollider>();
    box.size = {1.8f, 0.8f, 4.2f};
    box.center = {0, 0.25f, 0};
    vc.KillOrStartEngine();
    vc.inputs.throttle = 0.7f;
    // One simulated second before the clock starts, so the car's drop onto the road and the
    // first-frame work are not timed.
    for (int i = 0; i < 120; ++i) engine.tick(kStep);

    std::uint64_t step = 0;
    for (auto _ : state) {
        ++step;
        // The hazards' animation moves them, as it would each frame.
        for (int i = 0; i < kHazards; ++i) hazards[i]->transform().setPosition(hazardPosition(i, step));
        // Sends the car back to the start once it passes z = 1900, so it does not run out of road
        // at 2000 however many iterations are asked for.
        if (car.transform().position().z > kCourseLength - 100) car.transform().setPosition({0, 0.8f, 2});
        engine.tick(kStep);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // Counted by the physics system rather than by the loop, which lets a reader check that a
    // frame really was one step.
    state.counters["steps"] = static_cast<double>(physics.stepCount());
}
BENCHMARK(BM_PhysicsStepOurSystem)->Unit(benchmark::kMicrosecond)->MinTime(2);

// The same world built and stepped directly on Bullet, configured as ours is.
void BM_PhysicsStepBareBullet(benchmark::State& state) {
    // The world keeps pointers to these four, so they are declared first and outlive it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    // With this off, Bullet refreshes the bounding boxes of active objects only, so the sleeping
    // course and zones cost nothing there.
    world.setForceUpdateAllAabbs(false);
    // Filter bits. Two objects can pair only if each one's group is in the other's mask, so a
    // change to one mask usually needs its counterpart changed too.
    const int dyn = 1, fixed = 2, kin = 4, trig = 16;

    auto mesh = courseMesh();
    btTriangleMesh triangles(true, false);
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
        auto p = [&](std::size_t k) {
            const Vec3& v = mesh->positions[mesh->indices[i + k]];
            return btVector3(v.x, v.y, v.z);
        };
        // The last argument turns off the search for duplicate vertices, so each triangle stores
        // its own three, 60,000 in all. The shape below reads this data in place, so it has to
        // outlive the shape.
        triangles.addTriangle(p(0), p(1), p(2), false);
    }
    btBvhTriangleMeshShape courseShape(&triangles, true);
    // Zero mass makes the body static. There is no motion state, so its transform is set and read
    // on the body directly.
    btRigidBody courseBody(0, nullptr, &courseShape);
    world.addRigidBody(&courseBody, fixed, dyn);
    courseBody.setActivationState(ISLAND_SLEEPING);

    btBoxShape zoneShape({kCourseWidth / 2, 2, 1});
    // The world holds raw pointers, so each ghost lives on the heap, where the vector can grow
    // without moving it.
    std::vector<std::unique_ptr<btGhostObject>> zones;
    for (int i = 0; i < kZones; ++i) {
        auto g = std::make_unique<btGhostObject>();
        g->setCollisionShape(&zoneShape);
        g->setCollisionFlags(g->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        const Vec3 p = zonePosition(i);
        // The transform must be set before the object is added: its bounding box is computed on
        // adding and, as the zone is then put to sleep, not refreshed by later steps.
        g->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        world.addCollisionObject(g.get(), trig, dyn | kin);
        g->setActivationState(ISLAND_SLEEPING);
        zones.push_back(std::move(g));
    }
    btBoxShape hazardBox({1, 1, 1});
    btCompoundShape hazardShape;
    hazardShape.addChildShape(btTransform::getIdentity(), &hazardBox);
    std::vector<std::unique_ptr<btRigidBody>> hazards;
    for (int i = 0; i < kHazards; ++i) {
        auto h = std::make_unique<btRigidBody>(0, nullptr, &hazardShape);
        h->setCollisionFlags(h->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Setting a transform does not wake a body, and a sleeping one would keep its old bounding
        // box. This keeps the hazards active so that each move is seen by the broadphase.
        h->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(h.get(), kin, dyn | trig);
        hazards.push_back(std::move(h));
    }

    btBoxShape chassisBox({0.9f, 0.4f, 2.1f});
    btCompoundShape chassisShape;
    // Bullet takes a body's origin as its centre of mass, so raising the box by 0.55 puts the mass
    // low. With the origin starting at 0.5 the box's centre is at 1.05, the same as 0.8 + 0.25 in
    // the benchmark above.
    chassisShape.addChildShape(btTransform(btQuaternion::getIdentity(), {0, 0.55f, 0}), &chassisBox);
    btVector3 inertia;
    chassisShape.calculateLocalInertia(1450, inertia);
    btRigidBody chassis(1450, nullptr, &chassisShape, inertia * 1.3f);
    chassis.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, 0.5f, 2}));
    chassis.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&chassis, dyn, dyn | fixed | kin | trig);
    // addWheel copies these values into each wheel, so they must be filled in before the wheels
    // are added.
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 30;
    tuning.m_suspensionCompression = 3.3f;
    tuning.m_suspensionDamping = 4.4f;
    tuning.m_maxSuspensionTravelCm = 25;
    tuning.m_frictionSlip = 2;
    tuning.m_maxSuspensionForce = 1450 * 9.81f * 6;
    // Its rays are cast with Bullet's default filter group, which is 1, the same bit as dyn. The
    // course's mask lets them through for that reason; renumbering dyn would leave the wheels
    // without ground.
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle vehicle(tuning, &chassis, &raycaster);
    vehicle.setCoordinateSystem(0, 1, 2);
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear; odd ones have positive x.
    for (int i = 0; i < 4; ++i)
        vehicle.addWheel({i % 2 ? 0.8f : -0.8f, 0.45f, i < 2 ? 1.3f : -1.3f}, {0, -1, 0}, {-1, 0, 0}, 0.55f, 0.34f,
                         tuning, i < 2);
    world.addAction(&vehicle);
    // Drives the rear pair. A wheel keeps its engine force until it is set again, so one call
    // lasts the whole run.
    for (int i = 2; i < 4; ++i) vehicle.applyEngineForce(2500, i);
    // With zero substeps allowed, Bullet takes exactly one step of the time given instead of
    // saving up time for fixed steps.
    for (int i = 0; i < 120; ++i) world.stepSimulation(btScalar(kStep), 0, btScalar(kStep));

    std::uint64_t step = 0;
    for (auto _ : state) {
        ++step;
        for (int i = 0; i < kHazards; ++i) {
            const Vec3 p = hazardPosition(i, step);
            hazards[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        }
        if (chassis.getWorldTransform().getOrigin().z() > kCourseLength - 100)
            chassis.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, 0.5f, 2}));
        world.stepSimulation(btScalar(kStep), 0, btScalar(kStep));
        // What any game must do after a step: look at the contact manifolds.
        int touching = 0;
        // The sum is handed to DoNotOptimize so that the walk over the manifolds cannot be dropped
        // as unused work.
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
            touching += dispatcher.getManifoldByIndexInternal(m)->getNumContacts();
        benchmark::DoNotOptimize(touching);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // The bodies, zones and vehicle are destroyed before the world, being declared after it, so
    // they must be taken out first or its destructor would reach for dead objects.
    for (auto& h : hazards) world.removeRigidBody(h.get());
    for (auto& z : zones) world.removeCollisionObject(z.get());
    world.removeAction(&vehicle);
    world.removeRigidBody(&chassis);
    world.removeRigidBody(&courseBody);
}
BENCHMARK(BM_PhysicsStepBareBullet)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace
