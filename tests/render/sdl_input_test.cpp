// SDL's events become the game's input as data: touches from the bottom-left, the
// mouse as finger 0, the wheel, and keys by the names the game reads.
#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input_model.h"
#include "platform/input/touch_dispatcher.h"

namespace {

using platform::TouchPhase;

// Each test builds SDL events by hand and hands them to the translator through send, which feeds
// the input model; beginFrame then turns what has arrived into the current frame, and the checks
// read that frame. The order is therefore send, beginFrame, check. No window is opened, so its
// size and pixel scale are plain arguments, and expected positions follow from 1280 by 720.
constexpr int kW = 1280, kH = 720;

// The event starts zeroed, so its source id is 0 and not the id SDL gives to mouse events made
// from touches. A test that needs another button overwrites the left one set here.
SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// The test framework builds a new fixture for each test, so held keys, a finger seen earlier or
// the last device never carry over from one test to the next.
class SdlInputTest : public ::testing::Test {
protected:
    platform::SdlInput sdl;
    platform::InputModel input;
    void send(const SDL_Event& e, float scale = 1) { sdl.handle(e, input, kW, kH, scale); }
};

TEST_F(SdlInputTest, TheMouseIsFingerZeroMeasuredFromTheBottomLeft) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0)->fingerId, 0);
    EXPECT_EQ(input.touch(0)->phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.touch(0)->position.x, 100);
    // SDL counts y downwards from the top, the model upwards from the bottom: 720 - 50 = 670.
    EXPECT_FLOAT_EQ(input.touch(0)->position.y, 670);

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 140;
    move.motion.y = 50;
    send(move);
    send(mouseButton(SDL_MOUSEBUTTONUP, 140, 50));
    input.beginFrame();
    ASSERT_GE(input.touchCount(), 1);
    EXPECT_FLOAT_EQ(input.touch(input.touchCount() - 1)->position.x, 140);
}

TEST_F(SdlInputTest, AHighDensityScreenCountsDrawablePixels) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), 2.0f);
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_FLOAT_EQ(input.touch(0)->position.x, 200);
    // The flip and the scale both apply: (720 - 50) * 2 = 1340, while x is 100 * 2 = 200.
    EXPECT_FLOAT_EQ(input.touch(0)->position.y, 1340);
}

TEST_F(SdlInputTest, AFingerTakesOverFromTheMouse) {
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 3;
    // SDL gives finger positions as fractions of the window: 0.25 * 1280 = 320, and (1 - 0.1) *
    // 720 = 648.
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.1f;
    send(f);
    // Nothing in this event marks it as an echo, so it can only be dropped because a finger came
    // first; the order of the two sends matters.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1) << "mouse echoes of a touch screen are dropped";
    EXPECT_EQ(input.touch(0)->fingerId, 3);
    EXPECT_FLOAT_EQ(input.touch(0)->position.x, 320);
    EXPECT_FLOAT_EQ(input.touch(0)->position.y, 648);
}

TEST_F(SdlInputTest, KeysArriveByTheGamesNames) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    };
    for (Case c : {Case{SDLK_LEFT, "left"}, Case{SDLK_d, "d"}, Case{SDLK_SPACE, "space"}, Case{SDLK_LSHIFT, "boost"},
                   Case{SDLK_RSHIFT, "boost"}, Case{SDLK_ESCAPE, "back"}, Case{SDLK_RETURN, "return"},
                   Case{SDLK_KP_ENTER, "return"}}) {
        send(key(SDL_KEYDOWN, c.sym));
        input.beginFrame();
        EXPECT_TRUE(input.keyDown(c.name)) << c.name;
        EXPECT_EQ(input.lastDevice(), platform::InputDevice::Keyboard) << c.name;
        // The release comes before the next case because two cases share "boost" and two share
        // "return"; a key still held would blur the next press.
        send(key(SDL_KEYUP, c.sym));
        input.beginFrame();
        EXPECT_FALSE(input.key(c.name)) << c.name;
    }
}

TEST_F(SdlInputTest, APadsButtonsArriveAsTheKeysTheyStandFor) {
    struct Case {
        SDL_GameControllerButton button;
        const char* name;
    };
    for (Case c : {Case{SDL_CONTROLLER_BUTTON_A, "return"}, Case{SDL_CONTROLLER_BUTTON_B, "back"},
                   Case{SDL_CONTROLLER_BUTTON_START, "pause"}, Case{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "boost"},
                   Case{SDL_CONTROLLER_BUTTON_X, "space"}, Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left"}}) {
        // Without this, the device left by the previous case would already be the gamepad, and the
        // check below would pass even if the button did not switch it.
        input.queueKey("w", true);  // the keyboard was used before
        input.beginFrame();
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = static_cast<Uint8>(c.button);
        send(e);
        input.beginFrame();
        EXPECT_TRUE(input.keyDown(c.name)) << c.name;
        EXPECT_EQ(input.lastDevice(), platform::InputDevice::Gamepad) << c.name;
        e.type = SDL_CONTROLLERBUTTONUP;
        send(e);
        input.beginFrame();
        EXPECT_FALSE(input.key(c.name)) << c.name;
    }
}

TEST_F(SdlInputTest, ThePadsTriggersAndStickDriveAndMarkThePadInUse) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = 32767;
    send(e);
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    e.caxis.value = 0;
    send(e);
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // SDL's axis values run from -32768 to 32767, so -32767 mirrors the full positive value and
    // gives exactly -1.
    e.caxis.value = -32767;
    send(e);
    input.beginFrame();
    EXPECT_FLOAT_EQ(input.axis("gamepad throttle"), 1);
    EXPECT_FLOAT_EQ(input.axis("gamepad brake"), 0);
    EXPECT_FLOAT_EQ(input.axis("gamepad steer"), -1);
    EXPECT_EQ(input.lastDevice(), platform::InputDevice::Gamepad);
}

TEST_F(SdlInputTest, TheWheelIsAnImpulseOnItsAxis) {
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.preciseY = 1;
    w.wheel.y = 1;
    send(w);
    input.beginFrame();
    EXPECT_GT(input.axis(platform::kScrollWheelAxis), 0);
    // No wheel event is sent before this second frame, so the axis must fall back to 0 by itself.
    input.beginFrame();
    EXPECT_EQ(input.axis(platform::kScrollWheelAxis), 0);
}

TEST_F(SdlInputTest, TheMouseAlsoArrivesAsMouseEventsOfTheFrame) {
    sdl.poll(input);
    EXPECT_EQ(input.mouseTouchFinger(), 0);
    SDL_Event right = mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50);
    right.button.button = SDL_BUTTON_RIGHT;
    send(right);
    // This release has no press before it: it is still reported as a mouse event but leaves no
    // touch behind.
    send(mouseButton(SDL_MOUSEBUTTONUP, 100, 50));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 30;
    motion.motion.y = 20;
    send(motion);
    EXPECT_TRUE(input.mouseEvents().empty());  // until the frame begins
    input.beginFrame();
    const auto& events = input.mouseEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, platform::MouseEvent::Kind::Press);
    // The model's button numbers are its own: SDL numbers left 1 and right 3, here they are 0 and
    // 1.
    EXPECT_EQ(events[0].button, 1);  // right
    EXPECT_EQ(events[1].kind, platform::MouseEvent::Kind::Release);
    EXPECT_EQ(events[1].button, 0);  // left
    EXPECT_EQ(events[2].kind, platform::MouseEvent::Kind::Motion);
    EXPECT_EQ(events[2].position, platform::Vec2(30, kH - 20));
    // Only the left button is a finger for the UI.
    EXPECT_EQ(input.touchCount(), 0);
    input.beginFrame();
    EXPECT_TRUE(input.mouseEvents().empty());
}

}  // namespace
