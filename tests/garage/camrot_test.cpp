// The garage's free-look camera: where it puts itself round the car, and how touches,
// pinches and the scroll wheel move it.
#include "controls/camRot.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input_model.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::TouchPhase;

class CamRotTest : public ::testing::Test {
protected:
    test::TestRuntime rt;
    // 1280 x 720: the touch area runs from y = 144 up.
    camRot& make(platform::Vec3 angles = {10, 30, 0}, bool withTarget = true) {
        // The quotes belong to the value, so the JSON gets either the name "Car" or a bare null.
        const std::string target = withTarget ? "\"Car\"" : "null";
        rt.loadScene(R"({"objects": [
            {"name": "Car", "position": [4, 1, 2]},
            {"name": "Cam", "rotation": [)" +
                     std::to_string(angles.x) + "," + std::to_string(angles.y) + "," + std::to_string(angles.z) +
                     R"(], "components": [{"type": "camRot", "target": )" + target + R"(}]}]})");
        return rt.component<camRot>("Cam");
    }
    // The touch is queued and takes effect in the next frame, so a test runs a frame before it
    // looks at the camera.
    void touch(TouchPhase phase, platform::Vec2 at, int finger = 0) {
        rt.engine().services().get<platform::InputModel>().queueTouch(finger, phase, at);
    }
    platform::Vec3 camPos() { return rt.object("Cam").transform().position(); }
};

// The wrap takes off 180, not 360, and just beyond 180: 200 becomes 20 and 300 becomes 120,
// clamped to 80. Exactly 180 is not wrapped and clamps to 80, while 181 becomes 1.
TEST(CamRotAngles, ClampAngleWrapsBy180ThenClamps) {
    struct Case {
        float in, out;
    };
    for (Case c : {Case{200, 20}, Case{300, 80}, Case{-200, -20}, Case{-190, -10}, Case{50, 50}, Case{-100, -40},
                   Case{181, 1}, Case{180, 80}, Case{-180, -40}})
        EXPECT_FLOAT_EQ(camRot::ClampAngle(c.in, -40, 80), c.out) << c.in;
}

// The camera's y angle becomes the pitch and its x angle the yaw: from (10, 200) the pitch is 200
// - 180 = 20 and the yaw 10 before the drift.
TEST_F(CamRotTest, SetUpSwapsTheCameraAnglesAndPlacesItRoundTheTarget) {
    camRot& cam = make({10, 200, 0});
    // At a long frame every step lands on its target: the drift of -0.2 degrees.
    rt.frames(1, 1.0);
    EXPECT_FLOAT_EQ(cam.TouchArea.y, 144);
    EXPECT_FLOAT_EQ(cam.TouchArea.height, 576);
    EXPECT_FLOAT_EQ(cam.TouchArea.width, 1280);
    EXPECT_NEAR(cam.pitch(), 20, 1e-3);
    EXPECT_NEAR(cam.yaw(), 10 - 0.2f, 1e-3);
    EXPECT_FLOAT_EQ(cam.distance(), 12.5f);
    // Steps back 12.5 along the camera's own view direction and adds the car's position.
    const platform::Vec3 expected =
        platform::quatFromEuler({20, 9.8f, 0}) * platform::Vec3(0, 0, -12.5f) + platform::Vec3(4, 1, 2);
    EXPECT_LT(glm::length(camPos() - expected), 1e-3f);
    make({10, 300, 0});
    rt.frames(1, 1.0);
    // Looked up again, as cam refers to the camera of the scene just replaced. 300 wraps to 120
    // and is clamped to 80.
    EXPECT_NEAR(rt.component<camRot>("Cam").pitch(), 80, 1e-3);
}

TEST_F(CamRotTest, DragTurnsAtARateSetByTheDistanceFromTheTouchDown) {
    camRot& cam = make();
    rt.frames(1);
    touch(TouchPhase::Began, {600, 400});
    rt.frames(1);
    EXPECT_EQ(cam.startPos, platform::Vec2(600, 400));
    EXPECT_FALSE(cam.move);
    // Held far to the right and up: yaw steps clamp at 5, moving up lowers the pitch.
    const float pitchBefore = cam.pitch();
    for (int i = 0; i < 30; ++i) {
        // The x alternates between 1200 and 1199 so that the finger really moves in each frame; a
        // still finger would stop the turning.
        touch(TouchPhase::Moved, {1200.0f - static_cast<float>(i % 2), 700});
        rt.frames(1);
        EXPECT_LE(cam.x1, 5);
        EXPECT_GE(cam.x1, -5);
    }
    EXPECT_TRUE(cam.move);
    EXPECT_TRUE(cam.right);
    EXPECT_TRUE(cam.upperRight);
    EXPECT_FLOAT_EQ(cam.x1, 5);
    EXPECT_LT(cam.pitch(), pitchBefore);
    EXPECT_GE(cam.pitch(), -40);
    // Held still: turning stops and the step fades.
    rt.frames(1);
    EXPECT_FALSE(cam.move);
    rt.frames(90);
    EXPECT_LT(cam.x1, 0.5f);
    // A leftward drag turns the drift left.
    touch(TouchPhase::Moved, {100, 400});
    rt.frames(1);
    EXPECT_TRUE(cam.left);
    EXPECT_FALSE(cam.right);
}

TEST_F(CamRotTest, ATouchFromTheBottomFifthKeepsTheLastTouchDownInsideTheArea) {
    camRot& cam = make();
    rt.frames(1);
    touch(TouchPhase::Began, {600, 100});
    rt.frames(1);
    // y = 100 is below the area's edge at 144, so the touch-down is not taken and startPos keeps
    // its initial (0, 0).
    EXPECT_EQ(cam.startPos, platform::Vec2(0, 0));
    touch(TouchPhase::Moved, {600, 300});
    rt.frames(1);
    EXPECT_TRUE(cam.move);
    EXPECT_TRUE(cam.right);  // dx = 600 from (0, 0)
    // The upper edge is outside the area.
    touch(TouchPhase::Moved, {600, 720});
    rt.frames(1);
    EXPECT_FALSE(cam.move);
}

TEST_F(CamRotTest, WithoutATargetTheCameraStaysButTheDragStillFades) {
    camRot& cam = make({10, 30, 0}, false);
    rt.frames(1);
    // Set by hand, so there is a turning step to fade without a drag.
    cam.x1 = 4;
    const platform::Vec3 before = camPos();
    rt.frames(90);
    EXPECT_EQ(camPos(), before);
    EXPECT_LT(cam.x1, 1);
    EXPECT_FLOAT_EQ(cam.distance(), 12.5f);
}

TEST_F(CamRotTest, ScrollAndPinchZoomWithinTheBand) {
    camRot& cam = make();
    rt.frames(1);
    // Spreading two fingers brings the camera closer.
    touch(TouchPhase::Began, {500, 400}, 0);
    touch(TouchPhase::Began, {700, 400}, 1);
    rt.frames(1);
    EXPECT_FLOAT_EQ(cam.distance(), 12.5f);
    touch(TouchPhase::Moved, {495, 400}, 0);
    touch(TouchPhase::Moved, {705, 400}, 1);
    rt.frames(1);
    // The fingers go from 200 to 210 apart, so the 10 gained take 10 * 0.5 / 6, about 0.83, off
    // the distance, leaving about 11.67.
    EXPECT_NEAR(cam.distance(), 12.5f + 10 * -0.5f * (10.0f / 60), 1e-3);
    EXPECT_NEAR(glm::length(camPos() - platform::Vec3(4, 1, 2)), cam.distance(), 1e-3f);
    touch(TouchPhase::Ended, {495, 400}, 0);
    touch(TouchPhase::Ended, {705, 400}, 1);
    rt.frames(2);
    const float before = cam.distance();
    rt.engine().services().get<platform::InputModel>().queueAxis(platform::kScrollWheelAxis, 1);
    rt.frames(1);
    // One unit of scroll takes 1 off the distance, which is kept between 10 and 15; the larger
    // scrolls below run into both ends.
    EXPECT_NEAR(cam.distance(), std::max(10.0f, before - 1), 1e-4);
    rt.engine().services().get<platform::InputModel>().queueAxis(platform::kScrollWheelAxis, 10);
    rt.frames(1);
    EXPECT_FLOAT_EQ(cam.distance(), 10);
    rt.engine().services().get<platform::InputModel>().queueAxis(platform::kScrollWheelAxis, -100);
    rt.frames(1);
    EXPECT_FLOAT_EQ(cam.distance(), 15);
    // The wheel is an impulse: the next frame leaves the distance alone.
    rt.frames(1);
    EXPECT_FLOAT_EQ(cam.distance(), 15);
}

// Round the back, the full 12.5 would put the camera at about z = 13.7, past the wall at 7. It
// moves in along the same line to about 5.3 from the car, which keeps the car centred.
TEST_F(CamRotTest, InARoomTheCameraComesInAlongItsLineOfSightRatherThanThroughAWall) {
    camRot& cam = make();
    rt.frames(1);
    // The car stands at (4, 1, 2): a wall 5 m behind it, a ceiling 6 m above it.
    cam.roomMin = {-40, 0, -40};
    cam.roomMax = {40, 7, 7};
    struct Case {
        const char* where;
        float yaw, pitch;
        int wall;  // the axis whose wall the camera stands on; -1 for none
    };
    for (Case c : {Case{"round the back", 180, 20, 2}, Case{"high up", 0, 60, 1}, Case{"in front", 0, 20, -1}}) {
        SCOPED_TRACE(c.where);
        cam.setOrbit(c.yaw, c.pitch, 12.5f);
        rt.frames(1);
        const platform::Vec3 car(4, 1, 2), at = camPos();
        const platform::Vec3 forward = rt.object("Cam").transform().rotation() * platform::Vec3(0, 0, 1);
        EXPECT_LT(glm::length(glm::normalize(car - at) - forward), 1e-4f) << "the car stays in the middle";
        // distance() is the chosen zoom, not the shortened gap, so the camera can go back out
        // without the player zooming again.
        EXPECT_FLOAT_EQ(cam.distance(), 12.5f) << "the player's zoom is kept for when the wall is passed";
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(at[axis], cam.roomMin[axis] - 1e-4f) << axis;
            EXPECT_LE(at[axis], cam.roomMax[axis] + 1e-4f) << axis;
        }
        if (c.wall < 0)
            EXPECT_NEAR(glm::length(at - car), 12.5f, 1e-3f);
        else
            EXPECT_NEAR(at[c.wall], cam.roomMax[c.wall], 1e-4f);
    }
}

TEST_F(CamRotTest, EnablingAgainResumesWhereItStopped) {
    camRot& cam = make();
    rt.frames(10);
    rt.engine().services().get<platform::InputModel>().queueAxis(platform::kScrollWheelAxis, 2);
    rt.frames(1);
    cam.setEnabled(false);
    const float yaw = cam.yaw(), pitch = cam.pitch(), distance = cam.distance();
    // Turned while the component is off: if enabling ran the set-up again, the yaw and pitch would
    // be taken from these angles.
    rt.object("Cam").transform().setEulerAngles({60, 120, 0});
    rt.frames(10);
    EXPECT_EQ(cam.yaw(), yaw);
    cam.setEnabled(true);
    rt.frames(1);
    EXPECT_FLOAT_EQ(cam.distance(), distance);
    EXPECT_NEAR(cam.pitch(), pitch, 1e-4);
    // One frame of drift and no more: 40/60 of the -0.2 degree step, about -0.133.
    EXPECT_NEAR(cam.yaw(), yaw - 0.2f * 40 / 60, 1e-3);
}

}  // namespace
