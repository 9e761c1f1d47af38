// What systems are told about components, so each keeps its own members: all of an
// arriving scene before any of its set-up, every change of whether one runs, and every
// one that leaves. And the fixed-step clock physics runs on.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/fixed_step.h"
#include "platform/core/members.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/system.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

using test::Journal;
using test::Probe;

class Registrar final : public platform::System {
public:
    explicit Registrar(Journal& journal) : journal_(journal) {}
    platform::Members<Probe> probes;

    void onComponentAdded(platform::Component& c) override {
        if (probes.add(c)) journal_.push_back("sys.added:" + static_cast<Probe&>(c).label);
    }
    void onComponentChanged(platform::Component& c) override {
        if (auto* p = dynamic_cast<Probe*>(&c))
            journal_.push_back("sys.changed:" + p->label + (p->isActiveAndEnabled() ? ":runs" : ":stops"));
    }
    void onComponentRemoved(platform::Component& c) override {
        if (probes.remove(c)) journal_.push_back("sys.removed:" + static_cast<Probe&>(c).label);
    }

private:
    Journal& journal_;
};

struct Registration : ::testing::Test {
    Journal journal;
    test::TestRuntime rt;
    Registrar& sys = static_cast<Registrar&>(rt.engine().addSystem(std::make_unique<Registrar>(journal)));

    Probe& probe(platform::SceneObject& o, const std::string& label) {
        auto& p = o.addComponent<Probe>();
        p.journal = &journal;
        p.label = label;
        return p;
    }
};

TEST_F(Registration, AnArrivingSceneIsAnnouncedWholeBeforeAnyOfItIsSetUp) {
    auto scene = std::make_unique<platform::Scene>("Arriving");
    auto root = std::make_unique<platform::SceneObject>(rt.engine(), "Root");
    probe(*root, "a");
    auto& child = root->adoptChild(std::make_unique<platform::SceneObject>(rt.engine(), "Camera"));
    probe(child, "b");
    scene->adoptRoot(std::move(root));
    rt.engine().replaceActiveScene(std::move(scene), false);
    EXPECT_EQ(journal, (Journal{"sys.added:a", "sys.added:b", "a.created", "sys.changed:a:runs", "a.enabled",
                                "b.created", "sys.changed:b:runs", "b.enabled"}));
    // During a's set-up, b was already a running member.
    EXPECT_EQ(sys.probes.size(), 2u);
    EXPECT_EQ(sys.probes.firstRunning()->label, "a");
}

TEST_F(Registration, ChangesAndRemovalReachTheSystemAndMembersStayInFrameOrder) {
    auto& late = rt.engine().createObject("Late");
    auto& p = probe(late, "late");
    auto& early = late.addComponent<test::EarlyProbe>();  // earlier execution order
    early.label = "early";
    EXPECT_EQ(sys.probes.all().front(), &early);
    journal.clear();

    p.setEnabled(false);
    late.setActive(false);  // p already stopped: only early changes
    late.setActive(true);
    auto& parent = rt.engine().createObject("Parent");
    late.setParent(&parent, true);
    rt.engine().destroy(late);
    rt.frames(1);
    // Moved under another parent, both hear of it in their object's order; destroyed,
    // the running one stops first, and each leaves after its onDestroyed.
    EXPECT_EQ(journal, (Journal{"late.disabled", "sys.changed:late:stops", "sys.changed:early:stops",
                                "sys.changed:early:runs", "sys.changed:late:stops", "sys.changed:early:runs",
                                "sys.changed:early:stops", "late.destroyed", "sys.removed:late", "sys.removed:early"}));
    EXPECT_TRUE(sys.probes.empty());
}

TEST(RegistrationLate, ASystemAddedLateHearsOfTheComponentsAlreadyThere) {
    Journal journal;
    test::TestRuntime rt;
    auto& o = rt.engine().createObject("Early");
    o.addComponent<Probe>().label = "there";
    auto& off = o.addComponent<Probe>();
    off.label = "off";
    off.setEnabled(false);
    auto& sys = static_cast<Registrar&>(rt.engine().addSystem(std::make_unique<Registrar>(journal)));
    EXPECT_EQ(journal, (Journal{"sys.added:there", "sys.changed:there:runs", "sys.added:off"}));
    EXPECT_EQ(sys.probes.size(), 2u);
}

TEST(FixedStepClock, OwesWholeStepsOfScaledTimeAndNeverSnowballs) {
    struct Case {
        double seconds;
        int frames;
        int stepsInAll;
    } cases[] = {
        {1.0 / 60, 60, 120},  // two steps a frame at 60 fps
        {1.0 / 240, 8, 4},    // slow motion or a fast screen: a step every other frame
        {0, 10, 0},           // a frozen clock owes nothing
        {1.0, 1, 8},          // a long stall owes at most eight
    };
    for (const Case& c : cases) {
        platform::FixedStep clock;
        int steps = 0;
        for (int i = 0; i < c.frames; ++i) steps += clock.stepsFor(c.seconds);
        EXPECT_EQ(steps, c.stepsInAll) << c.seconds;
    }
}

}  // namespace
