// The timed UI pieces and the generic show/hide: when each acts, in game time.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/graphics.h"
#include "tests/support/test_runtime.h"

namespace {

class TimedUi : public ::testing::Test {
protected:
    test::TestRuntime rt;
    // Counts the parents too: an active child of a hidden object is not shown.
    bool shown(const std::string& path) { return rt.object(path).activeInHierarchy(); }
    bool animating(const std::string& path) { return rt.component<platform::Animator>(path).enabled(); }
};

// Runs the same showing twice, so a delay or an enabled animator left over from the first would
// make the second fail.
TEST_F(TimedUi, AnimConStartsItsAnimationDelaySecondsAfterEachShowingAndHidesFullyTransparent) {
    rt.loadScene(R"({"objects": [{"name": "Panel", "active": false, "components": [
        {"type": "FillImage", "color": [0.2, 0.4, 0.6, 0.9]},
        {"type": "Animator", "enabled": false},
        {"type": "AnimCon", "Anim": "Panel", "Delay": 0.5}],
      "children": [
        {"name": "Title", "components": [{"type": "TextLabel", "text": "GO", "color": [1, 1, 0, 1]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "FillImage", "color": [1, 0, 0, 1]}]}]}]})");
    for (int showing = 0; showing < 2; ++showing) {
        rt.object("Panel").setActive(true);
        rt.seconds(0.49);
        EXPECT_FALSE(animating("Panel")) << "showing " << showing;
        rt.frames(1);
        EXPECT_TRUE(animating("Panel")) << "showing " << showing;
        rt.seconds(0.5);
        rt.object("Panel").setActive(false);
        // Hiding must switch the animator off again, or the next showing would start animating
        // without its delay.
        EXPECT_FALSE(animating("Panel"));
        const auto& image = rt.component<platform::FillImage>("Panel").color;
        // Only the alpha drops to 0 and the colour itself is kept. The same holds for the label
        // and for the child that was inactive all along.
        EXPECT_EQ(image, (platform::Color{0.2f, 0.4f, 0.6f, 0}));
        EXPECT_EQ(rt.component<platform::TextLabel>("Panel/Title").color, (platform::Color{1, 1, 0, 0}));
        EXPECT_EQ(rt.component<platform::FillImage>("Panel/Hidden").color, (platform::Color{1, 0, 0, 0}));
        rt.seconds(1);
    }
}

// The count starts at the first frame and follows game time: five frozen seconds add nothing, 59
// more frames give 0.983 s, and the 60th reaches the full second.
TEST_F(TimedUi, AnimatorStarterStartsItsAnimationTimeeAfterTheFirstFrameInGameTime) {
    rt.loadScene(R"({"objects": [{"name": "Logo", "components": [
        {"type": "Animator", "enabled": false}, {"type": "Animatorstarter1", "anim": "Logo", "Timee": 1}]}]})");
    rt.frames(1);  // the first frame
    rt.engine().clock().setTimeScale(0);
    rt.seconds(5);
    EXPECT_FALSE(animating("Logo"));
    rt.engine().clock().setTimeScale(1);
    rt.frames(59);
    EXPECT_FALSE(animating("Logo"));
    rt.frames(1);
    EXPECT_TRUE(animating("Logo"));
}

TEST_F(TimedUi, SetFalseMeHidesItsObjectAtTheLatestTimerSecondsAfterEachShowing) {
    rt.loadScene(R"({"objects": [{"name": "Toast", "components": [{"type": "SetFalseMe", "timer": 2}]}]})");
    rt.seconds(1);
    rt.object("Toast").setActive(false);
    rt.seconds(0.5);
    rt.object("Toast").setActive(true);  // at 1.5 s
    // Stops at 1.99 s, just before the first showing's two seconds would be up. The test leaves
    // open whether that first count still hides the object and only requires it to be gone by 3.54
    // s.
    rt.seconds(0.49);
    EXPECT_TRUE(shown("Toast"));
    rt.seconds(1.55);  // 3.54 s: at most 2 s after the second showing
    EXPECT_FALSE(shown("Toast"));
    // Frozen game time holds it on screen.
    rt.object("Toast").setActive(true);
    rt.engine().clock().setTimeScale(0);
    rt.seconds(4);
    EXPECT_TRUE(shown("Toast"));
    rt.engine().clock().setTimeScale(1);
    rt.seconds(2.02);
    EXPECT_FALSE(shown("Toast"));
}

// The scene gives no timer, so the component's own default is used, bracketed between 2.9 s and
// 3.1 s.
TEST_F(TimedUi, SetFalseMeDefaultsToThreeSeconds) {
    rt.loadScene(R"({"objects": [{"name": "Toast", "components": [{"type": "SetFalseMe"}]}]})");
    rt.seconds(2.9);
    EXPECT_TRUE(shown("Toast"));
    rt.seconds(0.2);
    EXPECT_FALSE(shown("Toast"));
}

TEST_F(TimedUi, ShowHideActsOnItsTargetOrElseOnItsOwnObject) {
    rt.loadScene(R"({"objects": [
        {"name": "Dialog", "active": false, "components": [{"type": "ShowHide"}]},
        {"name": "Opener", "components": [{"type": "ShowHide", "target": "Dialog"}]}]})");
    // Finds the component by its registered name and calls the handler by name, so the test needs
    // no ShowHide header. The lambda returns nothing because ASSERT_TRUE leaves through a plain
    // return.
    auto call = [&](const char* path, const char* handler) {
        for (auto& c : rt.object(path).components())
            if (c->info().name == "ShowHide") ASSERT_TRUE(c->callHandler(handler));
    };
    call("Opener", "show");
    EXPECT_TRUE(shown("Dialog"));
    // The dialog's own ShowHide has no target, so it hides the object it sits on.
    call("Dialog", "hide");
    EXPECT_FALSE(shown("Dialog"));
    call("Opener", "toggle");
    EXPECT_TRUE(shown("Dialog"));
    call("Opener", "toggle");
    EXPECT_FALSE(shown("Dialog"));
    // With a target set, the opener's own object must stay untouched through all its calls.
    EXPECT_TRUE(shown("Opener"));
}

}  // namespace
