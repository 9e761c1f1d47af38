#include "platform/deform/deformable_part.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/runtime.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh.h"

using namespace platform;

namespace {

// A car root with a body and one dented part: a ball of radius 0.5 set 2 units ahead
// of the car's middle, turned a quarter to the right so local and world differ.
class DeformFixture : public ::testing::Test {
protected:
    DeformFixture() : rt(app::RuntimeOptions{}), engine(rt.engine()) {
        SceneObject& holder = engine.createObject("Cars");
        car = &engine.createObject("Car", &holder);
        carBody = &car->addComponent<RigidBody>();
        carBody->mass = 1200;
        carBody->velocity = {0, 0, 20};
        partObject = &engine.createObject("Hood", car);
        partObject->transform().setLocalPosition({0, 0, 2});
        partObject->transform().setLocalEulerAngles({0, 90, 0});
        mesh = &partObject->addComponent<MeshFilter>();
        mesh->primitive = "sphere";
        part = &partObject->addComponent<DeformablePart>();
        rest = mesh->mesh().positions;
    }

    void tick() { engine.tick(1.0 / 60.0); }

    // A hit on the ball's surface at local +z, coming from outside.
    Contact hit(float closingSpeed) const {
        Contact c;
        const Transform& t = partObject->transform();
        c.point = t.transformPoint({0, 0, 0.5f});
        c.normal = t.transformDirection({0, 0, -1});
        c.relativeVelocity = c.normal * closingSpeed;
        return c;
    }

    float largestMove() const {
        float m = 0;
        for (std::size_t i = 0; i < rest.size(); ++i) m = std::max(m, glm::length(mesh->mesh().positions[i] - rest[i]));
        return m;
    }

    app::Runtime rt;
    Engine& engine;
    SceneObject* car = nullptr;
    RigidBody* carBody = nullptr;
    SceneObject* partObject = nullptr;
    MeshFilter* mesh = nullptr;
    DeformablePart* part = nullptr;
    std::vector<Vec3> rest;
};

TEST_F(DeformFixture, RaisesOneContactEventPerPointBeforeTheMeshMoves) {
    std::vector<std::uint64_t> versionsSeen;
    std::vector<Vec3> points;
    part->subscribeContact([&](const Vec3& p) {
        versionsSeen.push_back(mesh->mesh().version);
        points.push_back(p);
    });
    const std::uint64_t before = mesh->mesh().version;

    part->onCollisionEnter(hit(10));
    ASSERT_EQ(versionsSeen.size(), 1u);
    EXPECT_EQ(versionsSeen[0], before);  // the handler saw the body undamaged
    EXPECT_GT(mesh->mesh().version, before);
    EXPECT_EQ(points[0], hit(10).point);

    part->onCollisionStay(hit(10));
    part->onCollisionStay(hit(0.1f));  // too soft to dent, still a processed point
    EXPECT_EQ(versionsSeen.size(), 3u);
}

TEST_F(DeformFixture, UnsubscribedHandlersHearNothing) {
    int calls = 0;
    const auto id = part->subscribeContact([&](const Vec3&) { ++calls; });
    part->onCollisionEnter(hit(5));
    part->unsubscribeContact(id);
    part->onCollisionStay(hit(5));
    EXPECT_EQ(calls, 1);
}

TEST_F(DeformFixture, ImpactsBelowTheMinimumLeaveTheBodyAlone) {
    part->onCollisionEnter(hit(part->minImpact * 0.9f));
    EXPECT_EQ(largestMove(), 0.0f);
    EXPECT_EQ(part->structuralDamage(), 0.0f);
}

TEST(DeformablePart, HarderImpactsDoMoreDamageWithinZeroToOne) {
    float previous = 0;
    for (float speed : {3.0f, 5.0f, 8.0f, 12.0f}) {
        app::Runtime rt(app::RuntimeOptions{});
        SceneObject& o = rt.engine().createObject("Door");
        auto& mesh = o.addComponent<MeshFilter>();
        mesh.primitive = "sphere";
        auto& part = o.addComponent<DeformablePart>();
        Contact c;
        c.point = {0, 0, 0.5f};
        c.normal = {0, 0, -1};
        c.relativeVelocity = {0, 0, speed};
        part.onCollisionEnter(c);
        SCOPED_TRACE(speed);
        EXPECT_GT(part.structuralDamage(), previous);
        EXPECT_LE(part.structuralDamage(), 1.0f);
        previous = part.structuralDamage();
    }
}

TEST_F(DeformFixture, ImpulseAloneDentsToo) {
    Contact c = hit(0);
    c.impulse = 4000;  // 4000 N·s × 0.002 = impact 8
    EXPECT_FLOAT_EQ(part->impactOf(c), 8.0f);
    part->onCollisionEnter(c);
    EXPECT_GT(part->structuralDamage(), 0.0f);
}

TEST_F(DeformFixture, VerticesStayWithinTheLimitAndOutsideTheRadiusNothingMoves) {
    for (int i = 0; i < 50; ++i) part->onCollisionStay(hit(60));
    const auto& now = mesh->mesh().positions;
    const Vec3 local{0, 0, 0.5f};
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const float moved = glm::length(now[i] - rest[i]);
        EXPECT_LE(moved, part->maxDisplacement + 1e-5f);
        // Any vertex that started well beyond the radius (plus what a dent can move it
        // in) is untouched.
        if (glm::length(rest[i] - local) > part->radius + part->maxDisplacement) {
            EXPECT_EQ(moved, 0.0f);
        }
    }
    EXPECT_NEAR(largestMove(), part->maxDisplacement, 1e-5f);
    EXPECT_GT(part->structuralDamage(), 0.0f);
    EXPECT_LE(part->structuralDamage(), 1.0f);
    // Pushed inward: the vertex nearest the hit ends up nearer the ball's middle.
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (glm::length(rest[i] - local) < glm::length(rest[nearest] - local)) nearest = i;
    EXPECT_LT(glm::length(now[nearest]), glm::length(rest[nearest]));
}

TEST_F(DeformFixture, AttachedPartsNeverComeOff) {
    part->setStructuralDamage(1);
    tick();
    EXPECT_EQ(partObject->parent(), car);
    EXPECT_EQ(part->state(), DeformablePart::State::Attached);
    part->setStructuralDamage(7);
    EXPECT_EQ(part->structuralDamage(), 1.0f);
}

TEST_F(DeformFixture, ADetachablePartComesOffPastItsThresholdAndLosesItsParent) {
    part->detachable = true;
    part->setStructuralDamage(part->detachDamage - 0.01f);
    tick();
    EXPECT_EQ(partObject->parent(), car);

    part->onCollisionEnter(hit(80));
    part->setStructuralDamage(part->detachDamage);
    const Vec3 before = partObject->transform().position();
    tick();
    EXPECT_EQ(partObject->parent(), nullptr);
    EXPECT_EQ(part->state(), DeformablePart::State::Detached);
    EXPECT_TRUE(part->hasMesh());
    // It flies off on a body of its own, at the car's speed and away from the obstacle.
    auto* own = partObject->getComponent<RigidBody>();
    ASSERT_NE(own, nullptr);
    // (the physics world steps the car once more before the part leaves it)
    EXPECT_NEAR(own->velocity.z, 20.0f, 0.5f);
    EXPECT_GT(glm::dot(own->velocity - carBody->velocity, hit(1).normal), 0.0f);
    // Its world pose is kept as it leaves: no jump beyond one step of the car's motion.
    EXPECT_LT(glm::length(partObject->transform().position() - before), 0.5f);
}

TEST_F(DeformFixture, APartThatShattersLeavesNoMesh) {
    part->detachable = true;
    part->loseMeshOnDetach = true;
    part->setStructuralDamage(1);
    tick();
    EXPECT_EQ(partObject->parent(), nullptr);
    EXPECT_FALSE(part->hasMesh());
}

TEST_F(DeformFixture, AHoodSwingsOnAHingeFirstThenBreaksAway) {
    part->detachable = true;
    part->hinged = true;
    part->setStructuralDamage((part->hingeDamage + part->detachDamage) / 2);
    tick();
    EXPECT_EQ(part->state(), DeformablePart::State::Swinging);
    EXPECT_EQ(partObject->parent(), car);
    EXPECT_TRUE(hasHingeJoint(*partObject));
    auto* hinge = partObject->getComponent<HingeJoint>();
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->connectedBody.get(), carBody);
    ASSERT_NE(partObject->getComponent<RigidBody>(), nullptr);

    // More damage below the second threshold keeps it hanging.
    part->setStructuralDamage(part->detachDamage - 0.01f);
    tick();
    EXPECT_EQ(part->state(), DeformablePart::State::Swinging);

    part->setStructuralDamage(part->detachDamage);
    tick();
    EXPECT_EQ(part->state(), DeformablePart::State::Detached);
    EXPECT_EQ(partObject->parent(), nullptr);
    EXPECT_FALSE(hasHingeJoint(*partObject));
    tick();  // the broken joint is removed at the end of the frame
    EXPECT_EQ(partObject->getComponent<HingeJoint>(), nullptr);
    EXPECT_TRUE(part->hasMesh());
}

}  // namespace
