/*
 * Steps an engine frame by frame with a chase, follow or orbit camera beside a car, and checks
 * where the camera ends up as the car drives, stops, turns or jumps. The fixture supplies the car
 * and a bare camera object; a test adds one behaviour, changes the car or queues input, then lets
 * frames pass before it reads positions. Expected places are worked out from the component's own
 * settings, so a changed default does not break them. Look rotations and waypoint lists are
 * checked apart from the cameras.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/runtime.h"
#include "platform/input/input_model.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/look_rotation.h"
#include "platform/vehicle/orbit_behaviour.h"
#include "platform/vehicle/smooth_follow.h"
#include "platform/vehicle/waypoints.h"

using namespace platform;

namespace {

// Each tick gets this fixed step, so run(60) is one second of game time and no result depends on
// how fast the machine is.
constexpr double kDt = 1.0 / 60.0;

class CameraFixture : public ::testing::Test {
protected:
    CameraFixture() : rt(app::RuntimeOptions{}), engine(rt.engine()) {
        car = &engine.createObject("Car");
        // Several tests never set a target and still expect the camera to follow this car, the
        // only object here tagged Player.
        car->setTag("Player");
        cam = &engine.createObject("Camera");
    }
    // The callback runs before the tick, so a camera sees the car's new place within the same
    // frame. Left out, it is an empty std::function, which tests false and is skipped.
    void run(int frames, const std::function<void()>& each = {}) {
        for (int i = 0; i < frames; ++i) {
            if (each) each();
            engine.tick(kDt);
        }
    }
    Vec3 camPos() const { return cam->transform().position(); }

    // Must stay above engine: members are built in the order they are declared, and engine refers
    // to what rt holds.
    app::Runtime rt;
    Engine& engine;
    SceneObject* car = nullptr;
    SceneObject* cam = nullptr;
};

TEST(LookRotation, PointsForwardAlongTheDirection) {
    // The directions are up to about 3.7 long, while the rotated forward vector keeps its length,
    // so each is normalised before the two are compared.
    for (Vec3 d : {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, -1, 1), Vec3(-3, 2, -1)}) {
        const Vec3 f = lookRotation(d) * kForward;
        EXPECT_NEAR(glm::length(f - glm::normalize(d)), 0.0f, 1e-5f);
    }
}

TEST_F(CameraFixture, TheChaseCameraTrailsThenSettlesBehindTheCar) {
    auto& chase = cam->addComponent<ChaseCamera>();
    run(1);
    // It starts in place: behind and above the car, looking at it.
    EXPECT_NEAR(glm::length(camPos() - Vec3(0, chase.height, -chase.distance)), 0.0f, 1e-4f);

    // The car drives off at 30 m/s: the camera lags, then keeps a steady gap.
    float lag = 0;
    // Half a metre a frame, 60 m over the two seconds. The upper bound below shows that the gap
    // settles instead of growing with the distance driven.
    run(120, [&] { car->transform().translateLocal({0, 0, 30 * kDt}); });
    lag = glm::length(camPos() - chase.desiredPosition());
    EXPECT_GT(lag, 1.0f);
    EXPECT_LT(lag, 10.0f);
    // It looks ahead of the car while it moves.
    EXPECT_GT(chase.lookPoint().z, car->transform().position().z + 1.0f);

    // The car stops: the camera closes in on its place.
    float previous = lag;
    // Each second must end strictly nearer than the one before, so a camera that stalls or swings
    // back out fails even if it is close at the end.
    for (int second = 0; second < 3; ++second) {
        run(60);
        const float now = glm::length(camPos() - chase.desiredPosition());
        EXPECT_LT(now, previous);
        previous = now;
    }
    EXPECT_LT(previous, 0.01f);
    // Both vectors have length one, so a dot product above 0.999 means the camera points within
    // about 2.6 degrees of its look point.
    EXPECT_GT(glm::dot(cam->transform().forward(), glm::normalize(chase.lookPoint() - camPos())), 0.999f);
}

TEST_F(CameraFixture, TheChaseCameraFollowsTheCarsHeading) {
    auto& chase = cam->addComponent<ChaseCamera>();
    chase.target = car->handle();
    run(1);
    car->transform().setEulerAngles({0, 90, 0});  // now facing +x
    run(240);
    // With the car at the origin facing +x, behind it is -x, so the distance moves from the z axis
    // to the x axis.
    EXPECT_NEAR(glm::length(camPos() - Vec3(-chase.distance, chase.height, 0)), 0.0f, 0.01f);
}

TEST_F(CameraFixture, TheChaseCameraCutsToACarThatWasPlacedElsewhere) {
    auto& chase = cam->addComponent<ChaseCamera>();
    run(10);
    // A jump of 500 m in one frame must leave no gap after a single tick. The 10 m hop further
    // down must still leave one, so the limit between driving and placing lies somewhere between.
    car->transform().setPosition({0, 0, 500});
    run(1);
    EXPECT_NEAR(glm::length(camPos() - chase.desiredPosition()), 0.0f, 1e-4f);
    car->transform().setPosition({0, 0, 510});  // a short hop is driven, not placed
    run(1);
    EXPECT_GT(glm::length(camPos() - chase.desiredPosition()), 1.0f);
}

TEST_F(CameraFixture, SmoothFollowKeepsItsDistanceAndEasesHeadingAndHeight) {
    auto& follow = cam->addComponent<SmoothFollow>();
    follow.target = car->handle();
    car->transform().setPosition({0, 3, 0});
    car->transform().setEulerAngles({0, 90, 0});
    // Starts at a full turn so that the first reading always passes; from then on the gap may stay
    // the same but never widen.
    float previousYawGap = 360;
    for (int i = 0; i < 8; ++i) {
        run(30);
        const Vec3 offset = car->transform().position() - camPos();
        EXPECT_NEAR(glm::length(Vec2(offset.x, offset.z)), follow.distance, 1e-3f);
        // lerpAngle taken all the way from the camera's yaw to 90, less that yaw, leaves the size
        // of the turn still to make, which plain subtraction could get wrong across the 0/360
        // seam.
        const float yawGap =
            std::abs(lerpAngle(cam->transform().eulerAngles().y, 90, 1) - cam->transform().eulerAngles().y);
        EXPECT_LE(yawGap, previousYawGap);
        previousYawGap = yawGap;
    }
    EXPECT_NEAR(camPos().y, 3 + follow.height, 0.01f);
    // Looser than the height check above, because any heading still left to turn shifts the camera
    // sideways by that angle times the distance.
    EXPECT_NEAR(glm::length(camPos() - Vec3(-follow.distance, 3 + follow.height, 0)), 0.0f, 0.05f);
}

TEST_F(CameraFixture, ADisabledCameraStandsStillAndAnEnabledOneMovesAgain) {
    struct Case {
        const char* name;
        // Returns the base Component, so the loop can switch any of the three on and off without
        // knowing its type. The second object is the car, for the behaviour that is given its
        // target by hand.
        std::function<Component&(SceneObject&, SceneObject&)> add;
    };
    const Case cases[] = {
        {"chase", [](SceneObject& o, SceneObject&) -> Component& { return o.addComponent<ChaseCamera>(); }},
        {"smooth follow",
         [](SceneObject& o, SceneObject& t) -> Component& {
             auto& s = o.addComponent<SmoothFollow>();
             s.target = t.handle();
             return s;
         }},
        {"orbit", [](SceneObject& o, SceneObject&) -> Component& { return o.addComponent<OrbitBehaviour>(); }},
    };
    // The car is not put back between cases: each one starts where the last left it, 15 m further
    // on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& camera = engine.createObject(c.name);
        Component& behaviour = c.add(camera, *car);
        run(30);
        behaviour.setEnabled(false);
        const Vec3 before = camera.transform().position();
        run(30, [&] { car->transform().translateLocal({0, 0, 0.5f}); });
        // Exact equality on purpose: the car has moved 15 m, and a disabled behaviour must not
        // shift the camera by even a rounding error.
        EXPECT_EQ(camera.transform().position(), before);
        behaviour.setEnabled(true);
        run(30);
        EXPECT_GT(glm::length(camera.transform().position() - before), 1.0f);
        engine.destroy(camera);
        run(1);
    }
}

TEST_F(CameraFixture, TheOrbitTurnsWithADragAndDriftsWhenLeftAlone) {
    auto& orbit = cam->addComponent<OrbitBehaviour>();
    // Turned off so that the yaw of 0 and pitch of 20 set here are the values the drag is measured
    // from.
    orbit.useInitialAngles = false;
    orbit.yaw = 0;
    orbit.pitch = 20;
    run(1);
    EXPECT_NEAR(glm::length(camPos() - car->transform().position()), orbit.distance, 1e-4f);

    engine.services().get<platform::InputModel>().queueTouch(1, TouchPhase::Began, {300, 300});
    run(1);
    // The finger moves 40 pixels in x and -20 in y. The yaw grows with x, while the pitch grows as
    // y falls, hence 20 + 20 times the rate below.
    engine.services().get<platform::InputModel>().queueTouch(1, TouchPhase::Moved, {340, 280});
    run(1);
    EXPECT_NEAR(orbit.yaw, 40 * orbit.dragDegreesPerPixel, 1e-4f);
    EXPECT_NEAR(orbit.pitch, 20 + 20 * orbit.dragDegreesPerPixel, 1e-4f);
    engine.services().get<platform::InputModel>().queueTouch(1, TouchPhase::Ended, {340, 280});
    run(1);

    // Nothing for longer than the delay: it drifts round by itself.
    const float afterDrag = orbit.yaw;
    // Stops five frames short of the delay, where the yaw must not have moved. The next 60 frames
    // cross it and leave about 55 for the drift to pass five degrees.
    run(static_cast<int>(orbit.autoRotateDelay * 60) - 5);
    EXPECT_NEAR(orbit.yaw, afterDrag, 1e-4f);
    run(60);
    EXPECT_GT(orbit.yaw, afterDrag + 5);

    // Zoom stays within its band.
    engine.services().get<platform::InputModel>().queueAxis(kScrollWheelAxis, 100);
    run(1);
    // A scroll of 100 would overshoot by far, so the distance must land exactly on its lower
    // limit, and the camera must be there in the same frame.
    EXPECT_FLOAT_EQ(orbit.distance, orbit.minDistance);
    EXPECT_NEAR(glm::length(camPos() - car->transform().position()), orbit.minDistance, 1e-4f);
}

TEST_F(CameraFixture, WaypointsAreTheChildrenInOrderUnlessListed) {
    SceneObject& route = engine.createObject("Route");
    auto& container = route.addComponent<WaypointContainer>();
    for (int i = 0; i < 4; ++i)
        engine.createObject("WP" + std::to_string(i), &route)
            .transform()
            .setPosition({0, 0, 100.0f * static_cast<float>(i)});
    ASSERT_EQ(container.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(container.at(i)->name(), "WP" + std::to_string(i));
        EXPECT_FLOAT_EQ(container.position(i).z, 100.0f * static_cast<float>(i));
    }
    // One past the end gives null, not the last waypoint or the first again.
    EXPECT_EQ(container.at(4), nullptr);

    // A listed order wins over the children's.
    container.waypoints = {route.findChild("WP2")->handle(), route.findChild("WP0")->handle(),
                           route.findChild("WP3")->handle()};
    ASSERT_EQ(container.count(), 3);
    EXPECT_EQ(container.at(0)->name(), "WP2");
    EXPECT_EQ(container.at(1)->name(), "WP0");
    // A listed waypoint that is destroyed drops out of the count and the later ones move up: WP3
    // goes from index 2 to index 1. An index kept across a removal can therefore name another
    // waypoint.
    engine.destroy(*route.findChild("WP0"));
    run(1);
    ASSERT_EQ(container.count(), 2);
    EXPECT_EQ(container.at(1)->name(), "WP3");
}

}  // namespace
