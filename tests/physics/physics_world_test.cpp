#include "tests/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/physics/hinge_joint.h"

using namespace platform;
using stunt_test::PhysicsWorld;

TEST(PhysicsWorld, StepsFollowScaledTime) {
    struct Case {
        float timeScale;
        std::uint64_t steps;  // in one second of 60 frames
    };
    // The count is the scaled second times 120: 0.2 gives 24. At 0 the 60 frames still tick, but
    // no step may run.
    for (Case c : {Case{1, 120}, Case{0.2f, 24}, Case{0, 0}}) {
        PhysicsWorld w;
        w.ground();
        w.engine.clock().setTimeScale(c.timeScale);
        w.run(1);
        EXPECT_EQ(w.physics.stepCount(), c.steps) << "time scale " << c.timeScale;
    }
}

TEST(PhysicsWorld, ABallFallsAndRestsOnTheGround) {
    PhysicsWorld w;
    w.ground();
    auto& ball = w.ball("Ball", {0, 5, 0});
    // Falling 4.5 m takes just under a second; the rest of the time lets any bounce die out. The
    // centre then rests one radius above the ground.
    w.run(3);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(ball.getComponent<RigidBody>()->velocity.y, 0, 0.05f);
}

TEST(PhysicsWorld, SettingTheTransformTeleportsTheBody) {
    PhysicsWorld w;
    w.ground();
    auto& ball = w.ball("Ball", {0, 0.5f, 0});
    w.run(0.5);
    ball.transform().setPosition({30, 10, 40});
    // One frame must be enough to carry the new position into the body. If the body kept its old
    // place, its write-back would pull the ball back to x = 0. Gravity lowers it by only a
    // millimetre or two in that time.
    w.run(1.0 / 60);
    EXPECT_NEAR(ball.transform().position().x, 30, 1e-3);
    EXPECT_NEAR(ball.transform().position().z, 40, 1e-3);
    EXPECT_LT(ball.transform().position().y, 10);  // and falls from there
}

TEST(PhysicsWorld, CollidersWithoutABodyJoinTheNearestAncestorsBody) {
    PhysicsWorld w;
    w.ground();
    auto& root = w.engine.createObject("Cart");
    root.transform().setPosition({0, 3, 0});
    // The only body is on the root; the two boxes below add colliders without bodies, so they must
    // fall as one piece with it.
    root.addComponent<RigidBody>().mass = 10;
    for (float x : {-2.0f, 2.0f}) {
        auto& side = w.engine.createObject(x < 0 ? "Left" : "Right", &root);
        side.transform().setLocalPosition({x, 0, 0});
        side.addComponent<BoxCollider>().size = {1, 1, 1};
    }
    auto& side = *root.findChild("Right");
    w.run(2);
    // The child fell with its parent and is still where the parent put it.
    EXPECT_NEAR(side.transform().localPosition().x, 2, 1e-6);
    EXPECT_NEAR(root.transform().position().y, 0.5f, 0.05f);
    // The one-metre boxes rest with their centres at y = 0.5, so this ray over the right one
    // should meet its top at y = 1.
    auto hit = w.physics.raycast({2, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    // The hit names the object that holds the collider, not the ancestor that holds the body.
    EXPECT_EQ(hit->object, &side);
    EXPECT_NEAR(hit->point.y, 1.0f, 0.05f);
}

TEST(PhysicsWorld, RaycastMissesTriggersAndRemovedObjects) {
    PhysicsWorld w;
    auto& box = w.staticBox("Crate", {0, 0, 10}, {2, 2, 2});
    w.zone("Zone", {0, 0, 5}, {4, 4, 1});
    w.run(1.0 / 60);
    auto hit = w.physics.raycast({0, 0, 0}, {0, 0, 1}, 50);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &box);
    // The crate's near face is at 10 - 1 = 9. The zone's face at 4.5 would have been met first if
    // triggers counted.
    EXPECT_NEAR(hit->distance, 9, 1e-3);
    EXPECT_FALSE(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 8));
    w.engine.destroy(box);
    // The removal is checked after a frame has run, not straight after destroy.
    w.run(1.0 / 60);
    EXPECT_FALSE(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 50));
}

TEST(PhysicsWorld, KinematicBodiesFollowTheirTransform) {
    PhysicsWorld w;
    auto& arm = w.engine.createObject("Arm");
    arm.addComponent<BoxCollider>().size = {1, 1, 1};
    arm.addComponent<RigidBody>().isKinematic = true;
    w.run(0.1);
    arm.transform().setPosition({5, 0, 0});  // as an animation moves it
    w.run(1.0 / 60);
    auto hit = w.physics.raycast({5, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &arm);
    // The comparison is exact: gravity must not pull a kinematic body, and physics must not write
    // a slightly different position back.
    EXPECT_EQ(arm.transform().position(), Vec3(5, 0, 0));
}

TEST(PhysicsWorld, AnAnimatedBodyThatStrikesABoxPushesItAway) {
    // A swinging arm, moved frame by frame as an animation moves it, sweeps into a crate
    // standing in its way: the crate flies off along the sweep instead of letting the
    // arm pass through it.
    PhysicsWorld w;
    w.ground();
    auto& arm = w.engine.createObject("Arm");
    arm.addComponent<BoxCollider>().size = {0.5f, 1, 3};
    arm.addComponent<RigidBody>().isKinematic = true;
    // The arm's front face starts at -2.75 and the crate's near face at -0.6. At 8 m/s the gap of
    // 2.15 m closes in about 16 of the 45 frames, which leaves time to push.
    arm.transform().setPosition({-3, 0.6f, 0});
    auto& crate = w.engine.createObject("Crate");
    crate.transform().setPosition({0, 0.6f, 0});
    crate.addComponent<BoxCollider>().size = {1.2f, 1.2f, 1.2f};
    crate.addComponent<RigidBody>().mass = 200;
    // Lets the crate settle on the ground, so that its later motion comes from the arm.
    w.run(0.3);
    // 8 m/s to the right, a step a frame.
    for (int i = 0; i < 45; ++i) {
        arm.transform().setPosition(arm.transform().position() + Vec3(8.0f / 60, 0, 0));
        w.run(1.0 / 60);
    }
    // The arm ends at x = -3 + 45 * 8 / 60 = 3, so a crate it had passed through would be left
    // behind it.
    EXPECT_GT(crate.transform().position().x, arm.transform().position().x) << "the crate stays ahead of the arm";
    EXPECT_GT(crate.getComponent<RigidBody>()->velocity.x, 4.0f) << "struck, not nudged";
    // Once the arm stops, it stops pushing.
    w.run(1.0);
    // The arm's velocity comes from how its transform moves. It must drop to zero with the
    // movement, or the standing arm would go on driving whatever touches it.
    EXPECT_NEAR(arm.getComponent<RigidBody>()->velocity.x, 0, 1e-4);
}

TEST(PhysicsWorld, FrozenAxesHold) {
    PhysicsWorld w;
    w.ground();
    auto& ball = w.ball("Ball", {0, 0.5f, 0});
    auto& body = *ball.getComponent<RigidBody>();
    body.setConstraints(kFreezePositionX);
    // The velocity asks for x and z alike, so the run shows that only the frozen axis is held
    // back.
    body.setVelocity({10, 0, 10});
    w.run(1);
    // Exact equality, since a frozen axis may not drift even slightly.
    EXPECT_EQ(ball.transform().position().x, 0.0f);
    EXPECT_GT(ball.transform().position().z, 3);
    // Lifting the constraint lets it move along x again.
    body.setConstraints(kConstraintsNone);
    body.setVelocity({10, 0, 0});
    w.run(0.5);
    EXPECT_GT(ball.transform().position().x, 2);
}

TEST(PhysicsWorld, TriggersReportEnterStayLeaveToBothObjects) {
    PhysicsWorld w;
    auto& zone = w.zone("Zone", {0, 0, 10}, {4, 4, 2});
    auto& ball = w.ball("Ball", {0, 0, 0});
    // At 12 m/s the ball is at z = 24 after the two seconds, far beyond the zone's end at 11, so
    // the leave falls within the run.
    ball.getComponent<RigidBody>()->setVelocity({0, 0, 12});
    ball.getComponent<RigidBody>()->setConstraints(kFreezePositionY);  // no gravity drop
    auto& zoneProbe = stunt_test::probe(w, zone);
    auto& ballProbe = stunt_test::probe(w, ball);
    w.run(2);

    ASSERT_FALSE(zoneProbe.events.empty());
    EXPECT_EQ(zoneProbe.events.front().what, "enter");
    EXPECT_EQ(zoneProbe.events.front().other, "Ball");
    EXPECT_EQ(zoneProbe.events.back().what, "leave");
    EXPECT_EQ(zoneProbe.count("enter"), 1);
    EXPECT_EQ(zoneProbe.count("leave"), 1);
    // Stay comes every step between, and only then.
    const auto& ev = zoneProbe.events;
    // Skips the first and last events, checked above as enter and leave. Each stay must be exactly
    // one step after the event before it, so neither a gap nor a repeat passes.
    for (std::size_t i = 1; i + 1 < ev.size(); ++i) {
        EXPECT_EQ(ev[i].what, "stay");
        EXPECT_EQ(ev[i].step, ev[i - 1].step + 1);
    }
    // At 12 m/s a 3 m span (2 m zone plus the ball) takes about 30 steps.
    EXPECT_NEAR(zoneProbe.count("stay"), 30, 4);
    // The ball hears the same, naming the zone.
    ASSERT_EQ(ballProbe.events.size(), ev.size());
    // Each side's event names the opposite object, so the two lists have the same length but
    // different names.
    EXPECT_EQ(ballProbe.events.front().other, "Zone");
    EXPECT_EQ(ballProbe.events.back().what, "leave");
}

TEST(PhysicsWorld, NoTriggerEventsWhileTheClockIsFrozen) {
    PhysicsWorld w;
    auto& zone = w.zone("Zone", {0, 0, 0}, {4, 4, 4});
    auto& ball = w.ball("Ball", {0, 0, 0});
    // Holds the ball inside the zone against gravity, so the overlap lasts through the whole test.
    ball.getComponent<RigidBody>()->setConstraints(kFreezePosition);
    auto& p = stunt_test::probe(w, zone);
    w.run(0.1);
    ASSERT_EQ(p.count("enter"), 1);
    const std::size_t before = p.events.size();
    w.engine.clock().setTimeScale(0);
    w.run(1);
    EXPECT_EQ(p.events.size(), before);
    w.engine.clock().setTimeScale(1);
    w.run(0.1);
    EXPECT_GT(p.count("stay"), 0);
    // The overlap is remembered across the freeze: once time runs again it goes on as stay and is
    // not entered a second time.
    EXPECT_EQ(p.count("enter"), 1);
}

TEST(PhysicsWorld, ContactsReachTheTouchingPartAndItsBody) {
    PhysicsWorld w;
    w.ground();
    auto& root = w.engine.createObject("Cart");
    root.transform().setPosition({0, 2, 0});
    root.addComponent<RigidBody>().mass = 5;
    auto& part = w.engine.createObject("Bumper", &root);
    part.addComponent<BoxCollider>().size = {1, 1, 1};
    // The collider is on the child and the body on its parent; both get a probe because a contact
    // has to reach both.
    auto& partProbe = stunt_test::probe(w, part);
    auto& rootProbe = stunt_test::probe(w, root);
    w.run(2);
    // Landing may bounce and hit more than once, so the count is not fixed at 1; for the same
    // reason the parting below is measured from a baseline.
    ASSERT_GT(partProbe.count("hit"), 0);
    EXPECT_EQ(partProbe.events.front().what, "hit");
    EXPECT_EQ(partProbe.events.front().other, "Ground");
    EXPECT_GT(partProbe.count("touch"), 0);
    EXPECT_EQ(rootProbe.count("hit"), partProbe.count("hit"));
    // Lifted away, it separates once.
    const int partedBefore = partProbe.count("part");
    root.transform().setPosition({0, 10, 0});
    w.run(1.0 / 60);
    EXPECT_EQ(partProbe.count("part"), partedBefore + 1);
    EXPECT_EQ(partProbe.events.back().what, "part");
}

TEST(PhysicsWorld, HarderImpactsGiveBiggerImpulses) {
    // Drops a 10 kg ball from the given height of its centre and returns the largest impulse among
    // its contact events; despite its name, `first` holds that maximum.
    auto impact = [](float height) {
        PhysicsWorld w;
        w.ground();
        auto& ball = w.ball("Ball", {0, height, 0}, 10);
        auto& p = stunt_test::probe(w, ball);
        // The higher ball falls 9.5 m, which takes about 1.4 s, so both drops land within the run.
        w.run(2.5);
        float first = 0;
        for (auto& e : p.events)
            if (e.what == "hit" || e.what == "touch") first = std::max(first, e.impulse);
        return first;
    };
    const float soft = impact(1), hard = impact(10);
    EXPECT_GT(soft, 0);
    // The falls are 0.5 m and 9.5 m. Impact speed grows with the square root of the fall, so the
    // harder hit is about 4.4 times as fast and a factor of 2 leaves a wide margin.
    EXPECT_GT(hard, soft * 2);
}

TEST(PhysicsWorld, AHingeHoldsAtItsLimitAndBreaksAboveItsForce) {
    // Infinity can never be exceeded, while 0.01 is far below the lid's weight of 2 * 9.81 = 19.6,
    // so the second joint must give way.
    for (float breakForce : {std::numeric_limits<float>::infinity(), 0.01f}) {
        PhysicsWorld w;
        auto& lid = w.engine.createObject("Hood");
        lid.transform().setPosition({0, 5, 0});
        lid.addComponent<BoxCollider>().size = {1, 0.1f, 1};
        lid.addComponent<RigidBody>().mass = 2;
        auto& hinge = lid.addComponent<HingeJoint>();
        hinge.anchor = {0, 0, -0.5f};  // its back edge, hinged to the world
        // The hinge line runs along x, so the lid's centre swings in the y-z plane, half a metre
        // from the line.
        hinge.axis = {1, 0, 0};
        hinge.lowerLimit = -45;
        hinge.upperLimit = 45;
        hinge.breakForce = breakForce;
        w.run(2);
        if (std::isinf(breakForce)) {
            // It swings down until the limit stops it.
            EXPECT_NEAR(std::abs(glm::degrees(glm::pitch(lid.transform().rotation()))), 45, 4);
            // At 45 degrees the centre has dropped 0.5 * sin(45) = 0.354 m, to about y = 4.65.
            EXPECT_NEAR(lid.transform().position().y, 5 - 0.5f * std::sin(glm::radians(45.0f)), 0.1f);
            EXPECT_TRUE(hasHingeJoint(lid));
        } else {
            // Too weak to hold: the joint is gone and the lid fell away.
            EXPECT_FALSE(hasHingeJoint(lid));
            // Breaking removes the component as well as the joint, so code holding a HingeJoint
            // pointer must not use it afterwards.
            EXPECT_EQ(lid.getComponent<HingeJoint>(), nullptr);
            // There is no ground in this world; two seconds of free fall cover almost 20 m.
            EXPECT_LT(lid.transform().position().y, -5);
        }
    }
}

TEST(PhysicsWorld, ASceneChangeStartsAFreshWorld) {
    PhysicsWorld w;
    w.staticBox("Crate", {0, 0, 10}, {2, 2, 2});
    w.run(0.1);
    // Proves that the crate can be hit before the change, so the miss at the end means something.
    ASSERT_TRUE(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 50));
    // The engine and its physics system stay the same; only what the old scene put into the
    // physics world must be gone.
    w.engine.replaceActiveScene(std::make_unique<Scene>("next"), false);
    w.run(0.1);
    EXPECT_FALSE(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 50));
}

TEST(PhysicsWorld, ABodyUnderAMovingBodyKeepsItsOwnMotion) {
    PhysicsWorld w;
    w.ground();
    auto& cart = w.ball("Cart", {0, 0.5f, 0}, 50);
    // The frozen axes make the cart slide level without turning, so its rotation cannot swing the
    // child around.
    cart.getComponent<RigidBody>()->setConstraints(kFreezePositionY | kFreezeRotation);
    cart.getComponent<RigidBody>()->setVelocity({0, 0, 5});
    // A loose part carried in the hierarchy, as a hood is before it swings.
    auto& part = w.engine.createObject("Part", &cart);
    // The part starts at world height 0.5 + 4 = 4.5, to the side of the cart.
    part.transform().setLocalPosition({3, 4, 0});
    part.addComponent<SphereCollider>().radius = 0.2f;
    part.addComponent<RigidBody>();
    w.run(0.5);
    EXPECT_GT(cart.transform().position().z, 2);
    // It fell where it was; the cart's motion did not drag it along.
    EXPECT_NEAR(part.transform().position().z, 0, 0.01f);
    // Free fall over 0.5 s is 0.5 * 9.81 * 0.25 = 1.23 m, so the part should be near y = 3.27; the
    // 0.1 is tolerance.
    EXPECT_LT(part.transform().position().y, 4.5f - 0.5f * 9.81f * 0.25f + 0.1f);
}

// The world keeps its own colliders and bodies from what the engine tells it; a change
// to one of them, announced or only a switch flipped, rebuilds what it asks for.
TEST(PhysicsWorld, SwitchingOrMovingAMemberRebuildsItsBody) {
    struct Case {
        const char* change;
        void (*apply)(PhysicsWorld&, SceneObject& floor, SceneObject& ball, SceneObject& plate);
        bool ballFalls;   // through the floor
        bool plateMoves;  // it was fixed in the air
    };
    // Each row applies one change to the running world. A change to the floor should show in the
    // ball, and a change to the plate should show in the plate.
    const Case cases[] = {
        {"floor made a trigger",
         [](PhysicsWorld&, SceneObject& f, SceneObject&, SceneObject&) {
             f.getComponent<BoxCollider>()->isTrigger = true;
         },
         true, false},
        {"floor collider disabled",
         [](PhysicsWorld&, SceneObject& f, SceneObject&, SceneObject&) {
             f.getComponent<BoxCollider>()->setEnabled(false);
         },
         true, false},
        {"floor deactivated", [](PhysicsWorld&, SceneObject& f, SceneObject&, SceneObject&) { f.setActive(false); },
         true, false},
        {"ball made kinematic, floor a trigger",
         [](PhysicsWorld&, SceneObject& f, SceneObject& b, SceneObject&) {
             // A kinematic ball needs no support, so it stays up even though the floor no longer
             // holds it.
             b.getComponent<RigidBody>()->isKinematic = true;
             f.getComponent<BoxCollider>()->isTrigger = true;
         },
         false, false},
        {"plate put under the ball",
         [](PhysicsWorld&, SceneObject&, SceneObject& b, SceneObject& p) { p.setParent(&b, true); }, false, true},
        {"plate given a body",
         [](PhysicsWorld&, SceneObject&, SceneObject&, SceneObject& p) { p.addComponent<RigidBody>(); }, false, true},
        {"plate's collider destroyed",
         [](PhysicsWorld& w, SceneObject&, SceneObject&, SceneObject& p) {
             // Only the collider goes. The plate object stays in place, so this case is told apart
             // by the ray below and not by movement.
             w.engine.destroy(*p.getComponent<BoxCollider>());
         },
         false, false},
        {"unrelated objects arrive",
         [](PhysicsWorld& w, SceneObject&, SceneObject&, SceneObject&) {
             // These objects have neither collider nor body, so their arrival must leave the
             // floor, the ball and the plate as they were.
             for (int i = 0; i < 50; ++i) w.engine.createObject("Bystander").addComponent<stunt_test::PhysicsProbe>();
         },
         false, false},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        auto& floor = w.staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
        auto& ball = w.ball("Ball", {0, 0.5f, -3});
        // At about 3 m/s the ball goes from z = -3 to around 1.5 during the test, well inside the
        // floor's edge at 10. It can only drop if the floor stops holding it.
        ball.getComponent<RigidBody>()->setVelocity({0, 0, 3});  // rolling along the floor
        auto& plate = w.staticBox("Plate", {4, 2, 0}, {1, 0.2f, 1});
        // Bodies are built and moving before the change, so the case tests a rebuild and not the
        // first build.
        w.run(0.5);
        c.apply(w, floor, ball, plate);
        w.run(1);
        // One second of free fall is about 4.9 m, far past the limit of -1, while a supported ball
        // stays near 0.5.
        EXPECT_EQ(ball.transform().position().y < -1, c.ballFalls) << c.change;
        EXPECT_EQ(glm::length(plate.transform().position() - Vec3(4, 2, 0)) > 0.5f, c.plateMoves) << c.change;
        if (!c.plateMoves) {
            // A ray down onto the plate's place meets it while it still collides there.
            const bool destroyed = std::string(c.change) == "plate's collider destroyed";
            const auto hit = w.physics.raycast({4, 5, 0}, {0, -1, 0}, 10);
            // The object is compared because the ray is long enough to reach the floor: without
            // the plate's collider it still hits something.
            EXPECT_EQ(hit && hit->object == &plate, !destroyed) << c.change;
        }
    }
}

TEST(PhysicsWorld, AStaticPartMovedBetweenStepsIsWhereTheNextStepFindsIt) {
    // While only falling bodies move, a step looks at them alone; anything code moves in
    // between, itself or through its parent or a new parent, must still be followed.
    enum class Move { Itself, ItsParent, NewParent };
    for (Move how : {Move::Itself, Move::ItsParent, Move::NewParent}) {
        PhysicsWorld w;
        w.ground();
        w.ball("Ball", {0, 5, 0});  // keeps the steps busy with a write-back
        auto& holder = w.engine.createObject("Holder");
        auto& other = w.engine.createObject("Other");
        other.transform().setPosition({20, 0, 0});
        auto& crate = w.engine.createObject("Crate", &holder);
        crate.addComponent<BoxCollider>().size = {2, 2, 2};
        // The crate starts at world (0, 1, 10). Each of the three moves below shifts it by 20
        // along x, so one pair of rays serves all cases.
        crate.transform().setLocalPosition({0, 1, 10});
        w.run(0.5);
        switch (how) {
            case Move::Itself:
                crate.transform().setPosition({20, 1, 10});
                break;
            case Move::ItsParent:
                holder.transform().setPosition({20, 0, 0});
                break;
            case Move::NewParent:
                // With false the crate keeps its local position, so under `other` at x = 20 it
                // lands at (20, 1, 10).
                crate.setParent(&other, false);
                break;
        }
        // A single frame, because the move has to be seen by the very next steps.
        w.run(1.0 / 60);
        auto hit = w.physics.raycast({20, 10, 10}, {0, -1, 0}, 20);
        ASSERT_TRUE(hit) << "case " << static_cast<int>(how);
        // The ground lies below the crate and would also stop this ray, so a hit alone proves
        // nothing; it must be the crate.
        EXPECT_EQ(hit->object, &crate) << "case " << static_cast<int>(how);
        EXPECT_FALSE(w.physics.raycast({0, 10, 10}, {0, -1, 0}, 8)) << "case " << static_cast<int>(how);
    }
}

TEST(PhysicsWorld, DebrisRestsOnTheGroundButPassesThroughMovingBodies) {
    // A torn-off panel falling onto a car: it goes through it and lies on the ground.
    PhysicsWorld w;
    w.ground();
    auto& car = w.engine.createObject("Car");
    car.transform().setPosition({0, 0.5f, 0});
    car.addComponent<RigidBody>().mass = 1200;
    car.addComponent<BoxCollider>().size = {2, 1, 4};
    auto& panel = w.ball("Panel", {0, 4, 0});
    panel.getComponent<RigidBody>()->debris = true;
    auto& plain = w.ball("Plain", {0, 4, 1});
    w.run(3);
    EXPECT_NEAR(panel.transform().position().y, 0.5f, 0.05f) << "through the car, onto the ground";
    EXPECT_GT(plain.transform().position().y, 1.2f) << "a body that is not debris lands on the car";
    EXPECT_FALSE(w.physics.raycast({0, 0.9f, 6}, {0, 0, -1}, 20, true)) << "a camera's ray sees past moving bodies";
}

// Hundreds of copies of one beam in one place, as a scene that pastes a trap's beam over
// and over makes: whatever the beams are, the searches of a step stay within a few of the
// world's budgets (searched as a course is, each beam would be tested against every
// other), the world holds at most its pairs, and a ball dropped beside the pile still
// passes through a zone and comes to rest on the floor.
TEST(PhysicsWorld, APileOfBeamsInOnePlaceStepsWithinTheSearchBudgetAndThePairs) {
    enum class Beam { Fixed, Swinging, Loose };
    const struct {
        const char* what;
        Beam beam;
        bool ballLands;  // loose beams may take every pair the world holds
    } cases[] = {
        {"fixed beams", Beam::Fixed, true},
        {"kinematic beams swinging together", Beam::Swinging, true},
        {"loose beams", Beam::Loose, false},
    };
    constexpr int kBeams = 600;
    for (const auto& c : cases) {
        PhysicsWorld w;
        w.staticBox("Floor", {0, -0.5f, 0}, {100, 1, 100});
        std::vector<SceneObject*> beams;
        for (int i = 0; i < kBeams; ++i) {
            auto& beam = w.staticBox("Beam", {0, 1, 0}, {8.4f, 0.5f, 0.5f});
            if (c.beam != Beam::Fixed) {
                auto& body = beam.addComponent<RigidBody>();
                body.mass = 500;
                body.isKinematic = c.beam == Beam::Swinging;
            }
            beams.push_back(&beam);
        }
        auto& ball = w.ball("Ball", {20, 3, 0});
        auto& seen = stunt_test::probe(w, ball);
        w.zone("Zone", {20, 1.5f, 0}, {2, 0.5f, 2});
        std::uint64_t mostTested = 0;
        int mostPairs = 0;
        for (int frame = 0; frame < 240; ++frame) {
            if (c.beam == Beam::Swinging)
                for (SceneObject* beam : beams)
                    beam->transform().setLocalEulerAngles({0, 55.0f * std::sin(frame * 0.02f), 0});
            w.engine.tick(1.0 / 120);  // one step a frame
            mostTested = std::max(mostTested, w.physics.boundsTested());
            mostPairs = std::max(mostPairs, w.physics.overlappingPairs());
        }
        EXPECT_LE(mostTested, 4u * PhysicsSystem::kSearchBudget) << c.what;
        EXPECT_LE(mostPairs, PhysicsSystem::kMaxPairs) << c.what;
        if (!c.ballLands) continue;
        EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f) << c.what;
        EXPECT_EQ(seen.count("enter"), 1) << c.what;
    }
}
