// The shared touch dispatcher: one per run, surviving scene changes, positions from the
// top-left corner, the mouse standing in for a finger when asked, emptied at quit.
#include "platform/input/touch_dispatcher.h"

#include <gtest/gtest.h>

#include "app/runtime.h"

using namespace platform;

namespace {

// A screen that records what its callbacks hear.
class TouchProbe : public Component {
    STUNT_COMPONENT(TouchProbe)
public:
    // One recorded call. The defaulted comparison lets a test match the whole history with one
    // EXPECT_EQ, so a missing, extra or misplaced call fails it too.
    struct Heard {
        std::string list;
        // The id handed to the callback: the queued finger for a touch; in the mouse test 1 for
        // press and release, -1 for motion and leave.
        int finger;
        Vec2 position;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;

    // Subscribes one callback per phase under the list's own name, so a record tells which list
    // made the call. The callbacks capture `this`, so none may run once the probe is gone. A
    // second call adds a second set rather than replacing the first.
    void listen(TouchDispatcher& d) {
        const std::pair<TouchPhase, const char*> lists[] = {{TouchPhase::Began, "began"},
                                                            {TouchPhase::Moved, "moved"},
                                                            {TouchPhase::Stationary, "stationary"},
                                                            {TouchPhase::Ended, "ended"},
                                                            {TouchPhase::Cancelled, "cancelled"}};
        for (auto [phase, name] : lists)
            d.subscribe(phase, *this, name, [this, n = std::string(name)](int f, Vec2 p) {
                heard.push_back({n, f, p});
            });
    }
};

class TouchDispatcherTest : public ::testing::Test {
protected:
    // Has to stay the first member: the two references below are initialised from it, in order of
    // declaration.
    app::Runtime runtime{app::RuntimeOptions{}};
    Engine& engine = runtime.engine();
    TouchProbe& probe = engine.createObject("Screen").addComponent<TouchProbe>();

    // The height matters to the expected values: positions are queued from the bottom edge and
    // heard as 720 - y.
    void SetUp() override { engine.app().setScreenSize(1280, 720); }
    void frame() { engine.tick(1.0 / 60); }
};

}  // namespace

TEST_F(TouchDispatcherTest, OneSharedInstanceMadeOnRequestSurvivesSceneChanges) {
    // find() looks without creating, so it gives null until shared() has been called.
    EXPECT_EQ(TouchDispatcher::find(engine), nullptr);
    TouchDispatcher& d = TouchDispatcher::shared(engine);
    EXPECT_EQ(&TouchDispatcher::shared(engine), &d);
    EXPECT_EQ(d.object().scene(), &engine.persistentScene());

    // The dispatcher lives in the persistent scene, so replacing the active one must leave the
    // same instance in place.
    engine.replaceActiveScene(std::make_unique<Scene>("next"), false);
    frame();
    EXPECT_EQ(TouchDispatcher::find(engine), &d);

    // A second dispatcher placed later gives way to the shared one.
    engine.createObject("Another").addComponent<TouchDispatcher>();
    // The extra component is looked for after a frame has run. Its object "Another" stays and only
    // the component is gone, which is why the lookup below can be dereferenced.
    frame();
    EXPECT_EQ(TouchDispatcher::find(engine), &d);
    EXPECT_EQ(engine.findByName("Another")->getComponent<TouchDispatcher>(), nullptr);
}

TEST_F(TouchDispatcherTest, EachTouchCallsTheListOfItsPhaseWithTopLeftPositions) {
    TouchDispatcher& d = TouchDispatcher::shared(engine);
    probe.listen(d);
    engine.services().get<platform::InputModel>().queueTouch(3, TouchPhase::Began, {100, 700});
    frame();
    engine.services().get<platform::InputModel>().queueTouch(3, TouchPhase::Moved, {140, 650});
    frame();
    // Nothing is queued for this frame, so finger 3, still down, is reported as stationary at its
    // last position.
    frame();
    engine.services().get<platform::InputModel>().queueTouch(3, TouchPhase::Ended, {150, 20});
    frame();
    // Finger 4 never began, yet its cancel is still delivered.
    engine.services().get<platform::InputModel>().queueTouch(4, TouchPhase::Cancelled, {0, 0});
    frame();
    // The y values are flipped at height 720: 700 gives 20, 650 gives 70, 20 gives 700 and 0 gives
    // 720.
    const std::vector<TouchProbe::Heard> expected = {{"began", 3, {100, 20}},
                                                     {"moved", 3, {140, 70}},
                                                     {"stationary", 3, {140, 70}},
                                                     {"ended", 3, {150, 700}},
                                                     {"cancelled", 4, {0, 720}}};
    EXPECT_EQ(probe.heard, expected);
}

TEST_F(TouchDispatcherTest, SubscribingAndUnsubscribingChangesTheLists) {
    TouchDispatcher& d = TouchDispatcher::shared(engine);
    probe.listen(d);
    // The same owner and name are not merged: the list holds two entries, and one unsubscribe
    // takes off one of them.
    probe.listen(d);
    EXPECT_EQ(d.subscriberCount(TouchPhase::Began), 2u);
    d.unsubscribe(TouchPhase::Began, probe, "began");
    EXPECT_EQ(d.subscriberCount(TouchPhase::Began), 1u);
    d.unsubscribe(TouchPhase::Began, probe, "moved");  // not on this list: nothing changes
    EXPECT_EQ(d.subscriberCount(TouchPhase::Began), 1u);
    d.unsubscribeAll(probe);
    for (TouchPhase p :
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Cancelled})
        EXPECT_EQ(d.subscriberCount(p), 0u);

    // A screen that is gone is not called, even if it forgot to unsubscribe.
    probe.listen(d);
    // The lists still hold callbacks with a raw pointer to the probe; calling one after this would
    // reach a destroyed object.
    engine.destroy(probe.object());
    frame();
    engine.services().get<platform::InputModel>().queueTouch(1, TouchPhase::Began, {5, 5});
    frame();
    EXPECT_EQ(d.subscriberCount(TouchPhase::Began), 0u);
}

TEST_F(TouchDispatcherTest, MouseStandsInForAFingerOnlyWhenSwitchedOn) {
    TouchDispatcher& d = TouchDispatcher::shared(engine);
    probe.listen(d);
    InputModel& input = engine.services().get<platform::InputModel>();
    // Touches with finger 0 now count as coming from the mouse, which is how the press and the
    // touch queued together below give a single "began".
    input.setMouseTouchFinger(0);
    EXPECT_FALSE(TouchDispatcher::simulateMouseWithTouches(engine));
    // This press is dropped, not kept for later: the expected list at the end holds just one
    // "began".
    input.queueMousePress(1, {10, 10});
    frame();
    EXPECT_TRUE(probe.heard.empty());

    TouchDispatcher::setSimulateMouseWithTouches(engine, true);
    input.queueMousePress(1, {10, 710});
    input.queueTouch(0, TouchPhase::Began, {10, 710});  // the same click, as the window's touch
    frame();
    input.queueMouseMotion({30, 700});
    // Motion, release and leave fall into one frame and must be heard in that order, as moved,
    // ended and cancelled.
    input.queueMouseRelease(1, {30, 700});
    input.queueMouseLeave({30, 700});
    frame();
    // The mouse's events are the frame's: a frame without any calls nothing again.
    frame();
    const std::vector<TouchProbe::Heard> expected = {
        {"began", 1, {10, 10}}, {"moved", -1, {30, 20}}, {"ended", 1, {30, 20}}, {"cancelled", -1, {30, 20}}};
    EXPECT_EQ(probe.heard, expected);
}

TEST_F(TouchDispatcherTest, QuittingEmptiesTheListsAndRemovesTheDispatcher) {
    TouchDispatcher& d = TouchDispatcher::shared(engine);
    probe.listen(d);
    // The lists and find() are checked before a frame runs, while the reference `d` is still in
    // use; the object is looked up by name after one.
    engine.quit();
    for (TouchPhase p :
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Cancelled})
        EXPECT_EQ(d.subscriberCount(p), 0u);
    EXPECT_EQ(TouchDispatcher::find(engine), nullptr);
    frame();
    EXPECT_EQ(engine.findByName("TouchDispatcher"), nullptr);
}
