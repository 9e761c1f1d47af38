/*
 * Runs a small scene, a car and a HUD of touch controls, through fixed-length frames and checks
 * what arrives in the car's `inputs`. The fixture builds car, feeder, buttons and wheel; a test
 * then queues touches, keys and axes on the InputModel or calls a control's pointer handlers
 * directly, runs frames, and reads the result. Queued events and held controls take effect only as
 * frames run, so a `run` sits between a stimulus and its check. Steering mode and button rates
 * come from the VehicleSettings service that the tests change through `settings()`.
 */
#include "platform/vehicle/input_feeder.h"

#include <gtest/gtest.h>

#include "app/runtime.h"
#include "platform/input/input_model.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/boost_source.h"
#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"

using namespace platform;

namespace {

// Stands in for the game's boost button.
class FakeBoost : public Component, public BoostSource {
    STUNT_COMPONENT(FakeBoost)
public:
    float level = 0;
    float boostLevel() const override { return level; }
};

// Seconds per frame. The expected values are worked out from it: four frames are 0.2 s, so a
// button rising at 3 per second reaches 0.6.
constexpr double kDt = 0.05;

class FeederFixture : public ::testing::Test {
protected:
    FeederFixture() : rt(app::RuntimeOptions{}), engine(rt.engine()) {
        SceneObject& car = engine.createObject("Car");
        // The fixture leaves the feeder's `car` unset, so the tag is what marks this object as the
        // player's car.
        car.setTag("Player");
        vc = &car.addComponent<VehicleController>();
        SceneObject& hud = engine.createObject("HUD");
        feeder = &hud.addComponent<VehicleInputFeeder>();
        left = &button(hud, "steerLeft");
        right = &button(hud, "steerRight");
        throttle = &button(hud, "throttle");
        brake = &button(hud, "brake");
        handbrake = &button(hud, "handbrake");
        SceneObject& w = engine.createObject("Wheel", &hud);
        w.transform().setLocalPosition({100, 100, 0});  // its centre on screen
        wheel = &w.addComponent<SteeringWheel>();
    }

    // The role also serves as the object's name. It is set after the component is added but before
    // the first frame runs.
    TouchButton& button(SceneObject& hud, const char* role) {
        auto& b = engine.createObject(role, &hud).addComponent<TouchButton>();
        b.role = role;
        return b;
    }
    VehicleSettings& settings() { return engine.services().get<VehicleSettings>(); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine.tick(kDt);
    }
    // The position matters only to the wheel; the button tests tell presses apart by finger id and
    // leave it at the origin.
    static PointerEvent finger(int id, Vec2 at = {0, 0}) {
        PointerEvent e;
        e.fingerId = id;
        e.position = at;
        return e;
    }
    // Grabs the wheel at its right edge and turns it a quarter clockwise.
    void turnWheelQuarterRight() {
        // The frame between queueing the touch and pressing the wheel lets the InputModel take in
        // finger 7 first. Around the centre at (100, 100) the finger goes from straight right to
        // (100, 0), which is 90 degrees. It is still down on return, so a caller that wants the
        // wheel to let go must queue the Ended phase for finger 7.
        engine.services().get<platform::InputModel>().queueTouch(7, TouchPhase::Began, {200, 100});
        run(1);
        // The fixture's HUD has no canvas, so the press is handed to the wheel by hand.
        wheel->onPointerDown(finger(7, {200, 100}));
        engine.services().get<platform::InputModel>().queueTouch(7, TouchPhase::Moved, {100, 0});
        run(1);
    }

    // Must stay above `engine`: members are initialised in declaration order, and the reference is
    // taken from the runtime.
    app::Runtime rt;
    Engine& engine;
    VehicleController* vc = nullptr;
    VehicleInputFeeder* feeder = nullptr;
    TouchButton *left = nullptr, *right = nullptr, *throttle = nullptr, *brake = nullptr, *handbrake = nullptr;
    SteeringWheel* wheel = nullptr;
};

TEST_F(FeederFixture, ButtonsModeIsTheDefault) {
    EXPECT_EQ(VehicleSettings().steeringMode(), SteeringMode::Buttons);
    EXPECT_FLOAT_EQ(VehicleSettings().UIButtonSensitivity, 3.0f);
    EXPECT_FLOAT_EQ(VehicleSettings().UIButtonGravity, 5.0f);
    VehicleSettings s;
    // With both flags set, tilt wins. Choosing a mode through the setter also clears the other
    // flag, so the two don't stay set together.
    s.useAccelerometerForSteering = s.useSteeringWheelForSteering = true;
    EXPECT_EQ(s.steeringMode(), SteeringMode::Tilt);
    s.setSteeringMode(SteeringMode::Wheel);
    EXPECT_FALSE(s.useAccelerometerForSteering);
    EXPECT_TRUE(s.useSteeringWheelForSteering);
}

TEST_F(FeederFixture, TheSettingsAreOnePerRun) {
    settings().useSteeringWheelForSteering = true;
    EXPECT_EQ(&settings(), &engine.services().get<VehicleSettings>());
    EXPECT_EQ(engine.services().get<VehicleSettings>().steeringMode(), SteeringMode::Wheel);
}

TEST_F(FeederFixture, AHeldButtonRisesAtTheSensitivityAndFallsAtTheGravity) {
    throttle->onPointerDown(finger(1));
    run(4);  // 0.2 s × 3
    EXPECT_NEAR(throttle->value(), 0.6f, 1e-5f);
    EXPECT_NEAR(vc->inputs.throttle, 0.6f, 1e-5f);
    // Eight frames at 0.15 each would make 1.2, so this also covers the upper limit.
    run(4);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 1.0f);  // never beyond full
    throttle->onPointerUp(finger(1));
    run(1);  // 0.05 s × 5
    EXPECT_NEAR(vc->inputs.throttle, 0.75f, 1e-5f);
    run(10);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 0.0f);

    // The new rate applies to a press that starts after the change: 2 frames × 0.05 s × 2 = 0.2.
    settings().UIButtonSensitivity = 2;
    brake->onPointerDown(finger(2));
    run(2);
    EXPECT_NEAR(vc->inputs.brake, 0.2f, 1e-5f);
}

TEST_F(FeederFixture, AFingerSlidingAcrossButtonsMovesThePress) {
    left->onPointerDown(finger(1));
    run(10);
    EXPECT_FLOAT_EQ(vc->inputs.steer, -1.0f);
    // The finger never lifts, so there is no pointer up: leaving one button must release it and
    // entering the next must press it. Ten frames are enough for left to fall to 0 and right to
    // rise to 1.
    left->onPointerExit(finger(1));
    right->onPointerEnter(finger(1));
    run(10);
    EXPECT_FLOAT_EQ(vc->inputs.steer, 1.0f);
    EXPECT_FALSE(left->held());
}

TEST_F(FeederFixture, EachModeSteersFromItsOwnSource) {
    struct Case {
        SteeringMode mode;
        float steer;
    };
    // Tilt -0.5 is full lock left, the wheel a quarter turn right is 90/200, the right
    // button held for 0.2 s is 0.6.
    for (Case c :
         {Case{SteeringMode::Tilt, -1.0f}, Case{SteeringMode::Wheel, 0.45f}, Case{SteeringMode::Buttons, 0.6f}}) {
        SCOPED_TRACE(std::string(steeringModeName(c.mode)));
        settings().setSteeringMode(c.mode);
        // All three sources are active in each pass, so only the mode decides which one steers.
        engine.services().get<platform::InputModel>().queueAxis(VehicleInputFeeder::kTiltAxis, -0.5f);
        turnWheelQuarterRight();
        // Pressed after the wheel turn because that runs two frames of its own; the button must be
        // held for just the four frames below to reach 0.6.
        right->onPointerDown(finger(3));
        run(4);
        EXPECT_NEAR(vc->inputs.steer, c.steer, 1e-4f);
        // Let go of everything and let it settle before the next mode.
        right->onPointerUp(finger(3));
        // Finger 7 has to end here so that the next pass can begin it afresh. The 20 frames give
        // the wheel 1 s to spring back from 90 degrees, which takes under 0.25 s at 400°/s.
        engine.services().get<platform::InputModel>().queueTouch(7, TouchPhase::Ended, {100, 0});
        engine.services().get<platform::InputModel>().queueAxis(VehicleInputFeeder::kTiltAxis, 0);
        run(20);
        EXPECT_FLOAT_EQ(vc->inputs.steer, 0.0f);
    }
}

TEST_F(FeederFixture, AReleasedWheelSpringsBack) {
    settings().setSteeringMode(SteeringMode::Wheel);
    turnWheelQuarterRight();
    EXPECT_NEAR(wheel->angle(), 90.0f, 1e-3f);
    // No pointer up is sent to the wheel; the lift seen through the InputModel is enough to free
    // it.
    engine.services().get<platform::InputModel>().queueTouch(7, TouchPhase::Ended, {100, 0});
    run(2);  // 2 × 0.05 s × 400°/s, less the frame that saw the lift
    EXPECT_LT(wheel->angle(), 90.0f);
    // At 20 degrees a frame, five frames cover 100, more than can be left, so the wheel must stop
    // at exactly 0 and not swing past it.
    run(5);
    EXPECT_FLOAT_EQ(wheel->angle(), 0.0f);
}

TEST_F(FeederFixture, KeyboardAndGamepadDriveInEveryModeAndTheStrongestWins) {
    for (SteeringMode mode : {SteeringMode::Tilt, SteeringMode::Wheel, SteeringMode::Buttons}) {
        SCOPED_TRACE(std::string(steeringModeName(mode)));
        settings().setSteeringMode(mode);
        engine.services().get<platform::InputModel>().queueKey("w", true);
        engine.services().get<platform::InputModel>().queueKey("space", true);
        // A weak left on the stick, so that the key pressed later pulls the other way. The result
        // is then 1 and not the sum of 0.7: the input of greatest size is taken whole.
        engine.services().get<platform::InputModel>().queueAxis(VehicleInputFeeder::kGamepadSteerAxis, -0.3f);
        engine.services().get<platform::InputModel>().queueAxis(VehicleInputFeeder::kGamepadBrakeAxis, 0.4f);
        run(10);
        EXPECT_FLOAT_EQ(vc->inputs.throttle, 1.0f);
        EXPECT_FLOAT_EQ(vc->inputs.handbrake, 1.0f);
        EXPECT_FLOAT_EQ(vc->inputs.brake, 0.4f);
        EXPECT_FLOAT_EQ(vc->inputs.steer, -0.3f);
        engine.services().get<platform::InputModel>().queueKey("right", true);  // full lock right outweighs the stick
        run(10);
        EXPECT_FLOAT_EQ(vc->inputs.steer, 1.0f);
        // Keys and axes keep their last queued state, so they are reset before the next mode.
        for (const char* k : {"w", "space", "right"}) engine.services().get<platform::InputModel>().queueKey(k, false);
        engine.services().get<platform::InputModel>().queueAxis(VehicleInputFeeder::kGamepadSteerAxis, 0);
        engine.services().get<platform::InputModel>().queueAxis(VehicleInputFeeder::kGamepadBrakeAxis, 0);
        run(10);
        EXPECT_FLOAT_EQ(vc->inputs.throttle, 0.0f);
    }
}

TEST_F(FeederFixture, BoostLevelIsScaledAndClamped) {
    EXPECT_FLOAT_EQ(vc->inputs.boost, 1.0f);
    SceneObject& b = engine.createObject("Boost");
    auto& boost = b.addComponent<FakeBoost>();
    // The feeder is given the object's handle, not the component; FakeBoost on that object
    // supplies the level.
    feeder->boostButton = b.handle();
    struct Case {
        float level, boostInput;
    };
    // The cases fit level × 2.5 kept between 1 and 2.5: 0.4 lands exactly on the floor, 0.6 gives
    // 1.5, and 1.5 would give 3.75 but is held at 2.5.
    for (Case c : {Case{0, 1}, Case{0.4f, 1}, Case{0.6f, 1.5f}, Case{1, 2.5f}, Case{1.5f, 2.5f}}) {
        boost.level = c.level;
        run(1);
        EXPECT_FLOAT_EQ(vc->inputs.boost, c.boostInput) << "level " << c.level;
    }
    // The boost key reaches the car only by pressing the boost button.
    boost.level = 0;
    engine.services().get<platform::InputModel>().queueKey("boost", true);
    run(1);
    EXPECT_FLOAT_EQ(vc->inputs.boost, 1.0f);
}

TEST_F(FeederFixture, WithoutABoostButtonThereIsNoBoost) {
    // A leftover value that must be replaced: with no boost button, the feeder still writes the
    // neutral 1.
    vc->inputs.boost = 2;
    run(1);
    EXPECT_FLOAT_EQ(vc->inputs.boost, 1.0f);
}

TEST_F(FeederFixture, ACarOutOfThePlayersControlKeepsItsInputs) {
    vc->canControl = false;
    // Values the feeder would not produce from the controls pressed below, so any write to them
    // shows up.
    vc->inputs.throttle = 0;
    vc->inputs.handbrake = 1;
    vc->inputs.steer = 0.25f;
    throttle->onPointerDown(finger(1));
    engine.services().get<platform::InputModel>().queueKey("left", true);
    run(10);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 0.0f);
    EXPECT_FLOAT_EQ(vc->inputs.handbrake, 1.0f);
    EXPECT_FLOAT_EQ(vc->inputs.steer, 0.25f);
    EXPECT_FLOAT_EQ(vc->inputs.boost, 1.0f);
    // One frame gives full throttle because the button went on rising while the car was out of
    // control; a press starting now would give only 0.15.
    vc->canControl = true;
    run(1);
    EXPECT_FLOAT_EQ(vc->inputs.throttle, 1.0f);
}

TEST_F(FeederFixture, TheControlsPanelShowsOnlyTheChosenSteeringControls) {
    SceneObject& hud = feeder->object();
    // The HUD object is itself the panel, with the buttons and the wheel as its children. Both
    // components get the same panel, so the last check would also catch the feeder hiding
    // something.
    feeder->controls = hud.handle();
    hud.addComponent<SteeringModeControls>().controls = hud.handle();
    settings().setSteeringMode(SteeringMode::Wheel);
    run(1);
    EXPECT_TRUE(wheel->object().activeSelf());
    EXPECT_FALSE(left->object().activeSelf());
    EXPECT_TRUE(throttle->object().activeSelf());
    settings().setSteeringMode(SteeringMode::Buttons);
    run(1);
    EXPECT_FALSE(wheel->object().activeSelf());
    EXPECT_TRUE(right->object().activeSelf());
    settings().setSteeringMode(SteeringMode::Tilt);
    run(1);
    EXPECT_FALSE(wheel->object().activeSelf());
    EXPECT_FALSE(right->object().activeSelf());
    EXPECT_TRUE(brake->object().activeSelf());
    // Only a change of mode changes the panel: the feeder no longer hides anything.
    right->object().setActive(true);
    run(2);
    EXPECT_TRUE(right->object().activeSelf());
}

TEST_F(FeederFixture, AButtonTakesRealTouchesThroughTheUi) {
    // A button on a canvas, pressed by a touch on screen rather than a direct call.
    SceneObject& canvasObject = engine.createObject("Canvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>();
    SceneObject& pedal = engine.createObject("Pedal", &canvasObject);
    auto& rect = pedal.addComponent<RectTransform>();
    rect.size = {200, 200};
    pedal.addComponent<FillImage>();
    auto& gas = pedal.addComponent<TouchButton>();
    // The fixture's own throttle button is still there, unpressed, and must not mask this one.
    gas.role = "throttle";
    run(1);  // the canvas joins the frame
    // Read after the first frame and taken from the rect itself, so the test doesn't depend on
    // where the canvas places the pedal.
    const Vec2 at = rect.screenCenter();
    engine.services().get<platform::InputModel>().queueTouch(4, TouchPhase::Began, at);
    run(4);
    EXPECT_TRUE(gas.held());
    // Four frames give 0.6 only if the press counts from the very frame that takes in the touch.
    EXPECT_NEAR(vc->inputs.throttle, 0.6f, 1e-5f);
    engine.services().get<platform::InputModel>().queueTouch(4, TouchPhase::Ended, at);
    run(1);
    EXPECT_FALSE(gas.held());
}

}  // namespace
