// The frame order and the life of components, seen through probes that record their
// moments.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

using test::Journal;
using test::Probe;

// Gives every probe the same journal, so moments from different objects land in one list and their
// relative order can be compared.
class Lifecycle : public ::testing::Test {
protected:
    Journal journal;  // outlives the runtime, which still reports as it shuts down
    test::TestRuntime rt;

    Probe& probe(platform::SceneObject& o, const std::string& label) {
        auto& p = o.addComponent<Probe>();
        p.journal = &journal;  // set after creation: the creation moment is not recorded
        p.label = label;
        return p;
    }
    // What was recorded since the last call.
    Journal take() {
        // The swap leaves the shared journal empty, so each check compares an exact list for its
        // own stretch of time. An extra or repeated moment fails the test as surely as a missing
        // one.
        Journal out;
        out.swap(journal);
        return out;
    }
};

TEST_F(Lifecycle, FrameRunsFirstFrameOnceThenFrameAndAfterFrameInSceneOrder) {
    auto& a = rt.engine().createObject("A");
    auto& b = rt.engine().createObject("B");
    probe(a, "a");
    probe(b, "b");
    rt.frames(1);
    // Each moment runs across all objects before the next moment begins: b.first comes before
    // a.frame. The second frame has no "first" entries.
    EXPECT_EQ(take(), (Journal{"a.first", "b.first", "a.frame", "b.frame", "a.after", "b.after"}));
    rt.frames(1);
    EXPECT_EQ(take(), (Journal{"a.frame", "b.frame", "a.after", "b.after"}));
}

TEST_F(Lifecycle, ExecutionOrderRunsEarlierClassesFirstInEveryMoment) {
    auto& a = rt.engine().createObject("A");
    probe(a, "late");
    // Added after the "late" probe on the same object, so plain order of adding would put it
    // second in each moment.
    auto& early = a.addComponent<test::EarlyProbe>();
    early.journal = &journal;
    early.label = "early";
    rt.frames(1);
    EXPECT_EQ(take(), (Journal{"early.first", "late.first", "early.frame", "late.frame", "early.after", "late.after"}));
}

TEST_F(Lifecycle, CreationAndEnableRunAtOnceWhenAddedToALiveObject) {
    auto& a = rt.engine().createObject("A");
    auto& p = a.addComponent<Probe>();
    EXPECT_EQ(p.pings, 0);
    EXPECT_TRUE(p.isActiveAndEnabled());
    // The journal was not attached yet: check the flags through a second probe that
    // records from the start.
    Journal early;
    // Built outside the engine so that the journal can be attached before anything is reported.
    // Adopting the object is what triggers creation and enabling, in that order, without a frame.
    // The reference to the probe stays valid because the move hands over the pointer, not the
    // object itself.
    auto obj = std::make_unique<platform::SceneObject>(rt.engine(), "Detached");
    auto& q = obj->addComponent<Probe>();
    q.journal = &early;
    q.label = "q";
    rt.engine().adopt(std::move(obj), nullptr);
    EXPECT_EQ(early, (Journal{"q.created", "q.enabled"}));
    // The local journal dies at the end of this test, before the fixture's runtime shuts down. A
    // probe still pointing at it would write to a dead object.
    q.journal = nullptr;
}

TEST_F(Lifecycle, DisabledComponentGetsItsFirstFrameOnTheFrameAfterItIsEnabled) {
    auto& a = rt.engine().createObject("A");
    auto& p = probe(a, "p");
    // Disabled before any frame has run, so its first-frame moment is still owed. The three idle
    // frames below must not use it up.
    p.setEnabled(false);
    EXPECT_EQ(take(), (Journal{"p.disabled"}));
    rt.frames(3);
    EXPECT_TRUE(take().empty());
    p.setEnabled(true);
    EXPECT_EQ(take(), (Journal{"p.enabled"}));
    rt.frames(1);
    EXPECT_EQ(take(), (Journal{"p.first", "p.frame", "p.after"}));
}

TEST_F(Lifecycle, InactiveParentHidesItsChildrenAndTheirComponents) {
    auto& parent = rt.engine().createObject("Parent");
    auto& child = rt.engine().createObject("Child", &parent);
    auto& grandchild = rt.engine().createObject("Grandchild", &child);
    probe(child, "child");
    auto& g = probe(grandchild, "grand");
    grandchild.setActive(false);
    // Throws away the grandchild's own "disabled" entry, so the next list shows just what
    // switching off the parent causes.
    take();
    parent.setActive(false);
    EXPECT_EQ(take(), (Journal{"child.disabled"}));  // the grandchild was already off
    EXPECT_FALSE(child.activeInHierarchy());
    // An object's own flag is untouched by its parent. That is how the child comes back with the
    // parent below while the grandchild, switched off by itself, stays off.
    EXPECT_TRUE(child.activeSelf());
    rt.frames(1);
    EXPECT_TRUE(take().empty());
    parent.setActive(true);
    EXPECT_EQ(take(), (Journal{"child.enabled"}));
    EXPECT_FALSE(g.isActiveAndEnabled());
    // Lookup by name skips inactive objects: the grandchild exists but is not found.
    EXPECT_EQ(rt.engine().findByName("Grandchild"), nullptr);
    EXPECT_EQ(rt.engine().findByName("Child"), &child);
}

TEST_F(Lifecycle, DestroyDuringAFrameTakesEffectAtItsEndAndEmptiesHandles) {
    auto& a = rt.engine().createObject("A");
    auto& b = rt.engine().createObject("B");
    a.setTag("gm");
    probe(a, "a");
    probe(b, "b");
    rt.frames(1);
    take();

    // "b" destroys "a" during its frame: "a" has already run this moment, runs no
    // later moment of the frame, and goes at the frame's end.
    struct Destroyer : platform::Component {
        STUNT_COMPONENT(Destroyer)
    public:
        platform::Handle<platform::SceneObject> victim;
        bool armed = false;
        void onFrame() override {
            // The handle empties once the victim is gone, so this check keeps later frames from
            // destroying it a second time.
            if (armed && victim) engine().destroy(*victim);
        }
    };
    auto& d = b.addComponent<Destroyer>();
    d.victim = a.handle();
    auto handle = a.handle();
    // An unarmed frame first, so the component's start is over and its entries are discarded
    // before the frame under test.
    rt.frames(1);
    take();
    d.armed = true;
    rt.frames(1);
    // "a" comes earlier in the scene, so its frame moment is already recorded when the destroy
    // call comes. There is no a.after, yet a.disabled and a.destroyed wait until b.after is done.
    EXPECT_EQ(take(), (Journal{"a.frame", "b.frame", "b.after", "a.disabled", "a.destroyed"}));
    EXPECT_FALSE(handle);
    EXPECT_EQ(rt.engine().findWithTag("gm"), nullptr);
}

TEST_F(Lifecycle, ObjectCreatedDuringAFrameStartsOnTheNextFrame) {
    struct Spawner : platform::Component {
        STUNT_COMPONENT(Spawner)
    public:
        Journal* journal = nullptr;
        bool done = false;
        void onFrame() override {
            // One spawn is enough: a second object on the next frame would blur which frame the
            // recorded moments belong to.
            if (done) return;
            done = true;
            auto& o = engine().createObject("Spawned");
            auto& p = o.addComponent<Probe>();
            p.journal = journal;
            p.label = "spawned";
        }
    };
    auto& s = rt.engine().createObject("S").addComponent<Spawner>();
    s.journal = &journal;
    rt.frames(1);                 // spawns during this frame's updates
    // The journal was attached during the spawning frame, so an empty list also proves that the
    // new object got no after-frame moment there, although that moment was still to come.
    EXPECT_TRUE(take().empty());  // created and enabled before the journal was set
    rt.frames(1);
    EXPECT_EQ(take(), (Journal{"spawned.first", "spawned.frame", "spawned.after"}));
}

TEST_F(Lifecycle, PersistentObjectsSurviveASceneChange) {
    rt.loadScene(R"({"objects": [{"name": "Music", "tag": "music"}, {"name": "Other"}]})");
    // Marks the object before the second load, which removes "Other" from the same scene but
    // leaves this one findable by its tag.
    rt.engine().keepAcrossScenes(rt.object("Music"));
    rt.loadScene(R"({"objects": [{"name": "Fresh"}]})");
    EXPECT_NE(rt.engine().findWithTag("music"), nullptr);
    EXPECT_EQ(rt.engine().findByName("Other"), nullptr);
    EXPECT_NE(rt.engine().findByName("Fresh"), nullptr);
}

TEST(Transforms, WorldAndLocalFollowTheParentAndEulerAnglesReadBackInRange) {
    test::TestRuntime rt;
    auto& parent = rt.engine().createObject("P");
    auto& child = rt.engine().createObject("C", &parent);
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    child.transform().setLocalPosition({0, 0, 5});
    // The child's local (0, 0, 5) turns to (5, 0, 0) under the parent's yaw, and adding the
    // parent's 10 gives x = 15.
    const platform::Vec3 p = child.transform().position();
    // Yaw 90 turns forward (+z) to the right (+x).
    EXPECT_NEAR(p.x, 15, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // These are world angles, set while the parent is still turned by 90, and they must read back
    // as world angles. A pitch of -30 comes back as 330, within 0 to 360.
    child.transform().setEulerAngles({-30, 270, 10});
    const platform::Vec3 e = child.transform().eulerAngles();
    EXPECT_NEAR(e.x, 330, 1e-3);
    EXPECT_NEAR(e.y, 270, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
    // A positive pitch looks down.
    child.transform().setEulerAngles({30, 0, 0});
    EXPECT_LT(child.transform().forward().y, 0);
}

}  // namespace
