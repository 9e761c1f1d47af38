// The game names the control of the device the player used last: the input model knows
// it, and a hint label follows it.
#include <gtest/gtest.h>

#include "platform/input/input_model.h"
#include "platform/ui/graphics.h"
#include "tests/support/test_runtime.h"

namespace {

// Events are queued first and lastDevice() is read after beginFrame(), the call that takes the
// queue in. A key queued without a device counts as the keyboard's.
TEST(LastDevice, TheInputModelKnowsWhichDeviceThePlayerUsedLast) {
    platform::InputModel in;
    EXPECT_EQ(in.lastDevice(), platform::InputDevice::Touch) << "a run starts on the touch screen";
    in.queueKey("return", true);
    in.beginFrame();
    EXPECT_EQ(in.lastDevice(), platform::InputDevice::Keyboard);
    // The release comes from the gamepad while the keyboard was used last, so a model that counted
    // releases would answer Gamepad here.
    in.queueKey("return", false, platform::InputDevice::Gamepad);
    in.beginFrame();
    EXPECT_EQ(in.lastDevice(), platform::InputDevice::Keyboard) << "letting a key go is no new use";
    in.queueKey("boost", true, platform::InputDevice::Gamepad);
    in.beginFrame();
    EXPECT_EQ(in.lastDevice(), platform::InputDevice::Gamepad);
    in.queueTouch(0, platform::TouchPhase::Began, {10, 10});
    in.beginFrame();
    EXPECT_EQ(in.lastDevice(), platform::InputDevice::Touch);
}

TEST(DeviceHint, AHintNamesTheControlOfTheDeviceUsedLast) {
    test::TestRuntime rt;
    rt.loadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Hint", "components": [{"type": "RectTransform"}, {"type": "TextLabel"},
          {"type": "DeviceHint", "touch": "Double-tap", "keyboard": "SHIFT twice", "gamepad": "RB twice"}]}]}]})");
    auto& in = rt.engine().services().get<platform::InputModel>();
    // The label is looked up and read again at each check, so a check sees the text as the frame
    // before it left it.
    auto text = [&] { return rt.component<platform::TextLabel>("Canvas/Hint").text; };
    // No input has arrived yet, so this frame shows the wording for the model's starting device.
    rt.frames(1);
    EXPECT_EQ(text(), "Double-tap");
    in.queueKey("return", true);
    rt.frames(1);
    EXPECT_EQ(text(), "SHIFT twice");
    in.queueKey("boost", true, platform::InputDevice::Gamepad);
    rt.frames(1);
    EXPECT_EQ(text(), "RB twice");
    // Going back to touch proves that the label can return to its first text.
    in.queueTouch(0, platform::TouchPhase::Began, {5, 5});
    rt.frames(1);
    EXPECT_EQ(text(), "Double-tap");
}

}  // namespace
