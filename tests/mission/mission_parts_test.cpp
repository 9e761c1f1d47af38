// The level set-up, the countdown, the damage figure, the finish, the gates, the
// traffic and the progress bar.
#include <gtest/gtest.h>

#include "mission/McompChecker.h"
#include "mission/SpeedChecker.h"
#include "mission/Traffic.h"
#include "mission/map.h"
#include "platform/core/contact.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh.h"
#include "platform/ui/graphics.h"
#include "tests/mission/mission_fixture.h"

namespace {

using test::MissionTest;

TEST_F(MissionTest, TheSelectorKeepsOnlyTheChosenCar) {
    // The choice and the purchase go into the store before start(), because start() loads the
    // scene and runs its first frame, and by then the selector has already picked a car.
    prefs().setInt("currentcar", 2);
    prefs().setInt("gtr", 1);  // bought in the garage
    start(1);
    EXPECT_EQ(carselector::instance->playerCar.get(), &rt.object("Cars/Car2"));
    EXPECT_EQ(rt.object("Cars").children().size(), 1u);
    // The controller has to end up with the same car the selector kept; a reference to one of the
    // removed cars would leave the mission watching nothing.
    EXPECT_EQ(gm().vehicle.get(), &car());
}

// A plain TEST rather than a fixture test: each case needs a freshly loaded scene, and a fixture
// gives one scene per test.
TEST(CarSelector, ACarThatIsNotOwnedOrNotInTheSceneGivesWayToCarZeroWithAWarning) {
    struct Case {
        int selected;
        const char* ownedKey;  // bought in the garage, or nullptr
        const char* expected;
        bool warned;
    };
    // Car 2 needs "gtr", so the same key that lets 2 through does not help car 1: ownership is
    // checked for the chosen car. 9, -1 and INT32_MIN lie outside the scene's three cars and must
    // fall back without being used as an index.
    const std::vector<Case> cases = {
        {0, nullptr, "Cars/Car0", false},        {2, "gtr", "Cars/Car2", false},  {2, nullptr, "Cars/Car0", true},
        {1, "gtr", "Cars/Car0", true},           {9, nullptr, "Cars/Car0", true}, {-1, nullptr, "Cars/Car0", true},
        {INT32_MIN, nullptr, "Cars/Car0", true},
    };
    for (const Case& c : cases) {
        // The fixture is built by hand here, and TestBody is overridden because it is pure virtual
        // in the base class. The object dies at the end of each pass, so no preference or trace
        // entry carries over to the next case.
        struct Mission : test::MissionTest {
            void TestBody() override {}
        } m;
        m.prefs().setInt("currentcar", c.selected);
        if (c.ownedKey) m.prefs().setInt(c.ownedKey, 1);
        m.start(1);
        // ASSERT leaves the test on failure, so a missing selector is reported instead of being
        // dereferenced on the next line.
        ASSERT_NE(carselector::instance, nullptr);
        EXPECT_EQ(carselector::instance->playerCar.get(), &m.rt.object(c.expected)) << "car " << c.selected;
        EXPECT_EQ(m.rt.object("Cars").children().size(), 1u);
        int warnings = 0;
        // The order of the conditions matters: get<std::string>() throws on a value that is not a
        // string, so the event and level are tested before the message is read. Each match adds 1,
        // so a warning repeated for the same choice also fails the test.
        for (auto& e : m.trace)
            warnings += e["event"] == "log" && e["level"] == "warning" &&
                        e["message"].get<std::string>().find("\"currentcar\"") != std::string::npos;
        EXPECT_EQ(warnings, c.warned ? 1 : 0) << "car " << c.selected;
    }
}

TEST(LevelLoader, ALevelNumberFromADamagedStoreKeepsNoTrapsAndLeavesTheEndingPoints) {
    // Zero is just below the first level, and the two extremes are the values where level - 1 or
    // level + 1 would overflow an int.
    for (int level : {0, INT32_MIN, INT32_MAX}) {
        struct Mission : test::MissionTest {
            void TestBody() override {}
        } m;
        m.start(level);
        EXPECT_EQ(m.rt.engine().findByName("Traps1"), nullptr) << level;
        EXPECT_EQ(m.rt.engine().findByName("Traps3"), nullptr) << level;
        EXPECT_TRUE(m.rt.object("End1").activeSelf()) << level;
    }
}

// Level 3 is used because its pose differs from the other levels' and because two earlier sets of
// traps have to go, not just one.
TEST_F(MissionTest, TheLevelLoaderPlacesTheCarKeepsTheLevelsTrapsAndHidesItsEndingPoint) {
    start(3);
    const auto& t = car().transform();
    EXPECT_NEAR(t.position().x, 5, 1e-5);
    EXPECT_NEAR(t.position().z, 50, 1e-5);
    EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3);
    EXPECT_NE(rt.engine().findByName("Traps3"), nullptr);
    EXPECT_EQ(rt.engine().findPath("Traps1"), nullptr);
    EXPECT_EQ(rt.engine().findPath("Traps2"), nullptr);
    EXPECT_FALSE(rt.object("End3").activeSelf());
    EXPECT_TRUE(rt.object("End1").activeSelf());  // other levels' ending points stay
}

TEST(TimerFormat, MinutesAndSecondsTakeAtLeastTwoDigits) {
    EXPECT_EQ(Timer::format(1, 5), "01:05");
    EXPECT_EQ(Timer::format(0, 0), "00:00");
    // The two digits are a minimum, not a limit, and minutes do not roll over into hours: 125
    // minutes keeps its three digits.
    EXPECT_EQ(Timer::format(125, 0), "125:00");
    EXPECT_EQ(Timer::format(1, 30), "01:30");
}

TEST_F(MissionTest, TheCountdownShowsTheLimitCountsDownTurnsRedAndTimesOutOnce) {
    prefs().setInt("tut", 1);
    start(1);  // 90 s
    gm().StartEngine();
    rt.frames(1);
    auto& label = rt.component<platform::TextLabel>("Canvas/GamePlayUI/TimeLabel");
    auto& bar = rt.component<platform::FillImage>("Canvas/GamePlayUI/TimeBar");
    EXPECT_EQ(label.text, "01:30");
    EXPECT_NEAR(bar.fillAmount(), 1.0f, 1e-3);
    rt.seconds(30);
    EXPECT_EQ(label.text, "01:00");
    // 60 of the 90 seconds are left, so the bar stands at 60 / 90.
    EXPECT_NEAR(bar.fillAmount(), 2.0f / 3, 1e-3);
    const platform::Color authored = bar.color;
    // 30 + 37 = 67 s gone leaves 23 / 90 = 0.256. One more second gives 22 / 90 = 0.244, so the
    // two colour checks sit on either side of a quarter.
    rt.seconds(37);  // 23 s left: fill just above a quarter
    EXPECT_EQ(bar.color, authored);
    rt.seconds(1);
    EXPECT_EQ(bar.color, (platform::Color{1, 0, 0, 1}));
    // This makes 91 s in all, a second past the limit, so the checks below also show that the time
    // stops at exactly zero and that the frames after it report no second timeout.
    rt.seconds(23);
    EXPECT_EQ(label.text, "00:00");
    EXPECT_EQ(timer().RemainingTime, 0.0f);
    EXPECT_TRUE(shown("Canvas/TimeOver"));
    EXPECT_EQ(events("mission", "timeout").size(), 1u);
    EXPECT_EQ(events("mission", "failed").size(), 1u);
    rt.seconds(1.6);
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/FailReason").text, "TIME OVER");
}

TEST_F(MissionTest, TimeRunningOutWhilePausedReportsOnlyAfterTheResume) {
    prefs().setInt("tut", 1);
    start(3);  // 60 s
    gm().StartEngine();
    rt.seconds(59.9);
    gm().pause();
    rt.seconds(0.1);                      // frozen by now
    rt.engine().clock().setTimeScale(1);  // a clock set running while still paused
    // Far more than the time that was left, on a running clock, so it is the mission's own paused
    // state, not a stopped clock, that holds the report back.
    rt.seconds(1);
    EXPECT_TRUE(events("mission", "timeout").empty());
    gm().unpause();
    // One frame is enough for the report because the countdown had already run out under the
    // pause; only the announcement was waiting.
    rt.frames(1);
    EXPECT_EQ(events("mission", "timeout").size(), 1u);
}

class DamageFigure : public MissionTest {
public:
    // The list is gathered from the car's hierarchy at each call, so a part that has been detached
    // is missing from later calls. A test that detaches one must keep the list it took before.
    std::vector<platform::DeformablePart*> parts() {
        return car().object().getComponentsInChildren<platform::DeformablePart>(true);
    }
};

TEST_F(DamageFigure, AveragesAttachedHingedAndDetachedPartsOverTheNormaliser) {
    start(1, 10);
    gm().StartEngine();
    rt.frames(1);
    auto list = parts();
    ASSERT_EQ(list.size(), 10u);
    // Ten parts at 0.13 average 0.13, and 0.13 / 0.65 = 0.2. No frame runs between the checks that
    // follow, so CarDamage() has to work from the parts as they are at each call.
    for (auto* part : list) part->setStructuralDamage(0.13f);
    EXPECT_NEAR(tracker().CarDamage(), 0.2f, 1e-5);
    // A part that came off with its mesh counts as fully damaged...
    platform::SceneObject& off = list[3]->object();
    off.setParent(nullptr);
    // Nine parts at 0.13 and one at 1 sum to 2.17; over ten parts and 0.65 that is about 0.334.
    EXPECT_NEAR(tracker().CarDamage(), (9 * 0.13f + 1) / 10 / 0.65f, 1e-4);
    // ...unless it still hangs on a hinge, when its own damage counts...
    auto& hinge = off.addComponent<platform::HingeJoint>();
    EXPECT_NEAR(tracker().CarDamage(), 0.2f, 1e-5);
    // ...and one that lost its mesh counts nothing.
    hinge.markBroken();
    // The hinge is broken first so that the part no longer counts by its own damage. Without a
    // mesh it adds 0 but still counts in the divisor: 1.17 / 10 / 0.65 = 0.18, not the 0.2 an
    // average over nine would give.
    off.getComponent<platform::MeshFilter>()->visible = false;
    EXPECT_NEAR(tracker().CarDamage(), 9 * 0.13f / 10 / 0.65f, 1e-4);
}

TEST_F(DamageFigure, ContactsUpdateTheBarTheColoursAndTheSilhouetteAndWreckOnlyAboveTheLimit) {
    start(1, 10);
    gm().StartEngine();
    rt.frames(1);
    auto& bar = rt.component<platform::FillImage>("Canvas/GamePlayUI/HealthBar");
    auto& silhouette = rt.component<platform::FillImage>("Canvas/GamePlayUI/CarImage");
    auto& root = *car().getComponent<platform::DeformablePart>();
    // Setting the damage alone does not refresh the display; the contact handed to the car's root
    // part does that. The contact is left empty because the damage has already been set by hand.
    auto hit = [&](float damageEach) {
        for (auto* part : parts()) part->setStructuralDamage(damageEach);
        platform::Contact contact;
        root.onCollisionEnter(contact);
    };
    const platform::Color authored = bar.color;
    hit(0.13f);  // figure 0.2 of a 0.5 limit
    // The bar shows what is left before the limit: 1 - 0.2 / 0.5 = 0.6. The same sum gives 0.3 for
    // the next hit.
    EXPECT_NEAR(bar.fillAmount(), 0.6f, 1e-4);
    EXPECT_EQ(bar.color, authored);
    EXPECT_NEAR(silhouette.color.a, 0.7f, 1e-4);
    hit(0.2275f);  // figure 0.35: fill 0.3, yellow
    EXPECT_EQ(bar.color, (platform::Color{1, 235.0f / 255, 4.0f / 255, 1}));
    // A figure exactly at the limit does not wreck the car.
    for (auto* part : parts()) part->setStructuralDamage(0.3f);
    // The limit is taken from the computed figure, about 0.46, instead of being typed in, so the
    // next hit compares two equal floats and really tests the boundary.
    tracker().CrashDamage = tracker().CarDamage();
    hit(0.3f);
    EXPECT_TRUE(car().canControl);
    EXPECT_TRUE(events("mission", "wreck").empty());
    // 0.31 / 0.65 is about 0.477, just over the lowered limit though still under the original 0.5.
    hit(0.31f);  // above it
    EXPECT_FALSE(car().canControl);
    EXPECT_EQ(car().inputs.handbrake, 1.0f);
    EXPECT_EQ(bar.color, (platform::Color{1, 0, 0, 1}));
    EXPECT_TRUE(shown("Canvas/Bust"));
    hit(0.4f);
    EXPECT_EQ(events("mission", "wreck").size(), 1u);  // reported once
    // Both waits count from the wreck: the Bust panel is gone by 1.3 s, and the failure panel is
    // up by 1.8 s.
    rt.seconds(1.3);
    EXPECT_FALSE(shown("Canvas/Bust"));
    rt.seconds(0.5);
    EXPECT_TRUE(shown("Canvas/MissionFail"));
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/FailReason").text, "WRECKED");
}

TEST_F(DamageFigure, ACollisionBeforeIgnitionChangesNothing) {
    start(1, 10);
    // 0.5 / 0.65 is about 0.77, well over the 0.5 limit, so the same contact after ignition would
    // wreck the car. Only the missing StartEngine() makes the difference.
    for (auto* part : parts()) part->setStructuralDamage(0.5f);
    platform::Contact contact;
    car().getComponent<platform::DeformablePart>()->onCollisionEnter(contact);
    EXPECT_EQ(rt.component<platform::FillImage>("Canvas/GamePlayUI/HealthBar").fillAmount(), 1.0f);
    EXPECT_TRUE(car().canControl);
}

// A finish zone and a gate placed in the fixture scene at run time.
class CourseParts : public MissionTest {
public:
    platform::Collider& carCollider() { return *car().getComponent<platform::BoxCollider>(); }
    template <class T>
    T& place(const std::string& name) {
        // The trigger collider goes on before the component under test, so it is already there
        // when that component is added. The returned reference lasts only as long as the object it
        // belongs to.
        auto& o = rt.engine().createObject(name);
        o.addComponent<platform::BoxCollider>().isTrigger = true;
        return o.addComponent<T>();
    }
};

TEST_F(CourseParts, TheFinishBrakesTheCarToRestAndCompletesExactlyOnce) {
    start(1);
    auto& finish = place<McompChecker>("Finish");
    rt.frames(1);
    body().setSpeedKmh(80);
    // The handler is called directly, so the result does not depend on the physics finding an
    // overlap. Control goes at once, inside the call; the braking inputs are written in the next
    // frame.
    finish.onTriggerEnter(carCollider());
    EXPECT_FALSE(car().canControl);
    rt.frames(1);
    EXPECT_EQ(car().inputs.steer, 0.99f);
    EXPECT_EQ(car().inputs.handbrake, 1.0f);
    EXPECT_EQ(car().inputs.brake, 1.0f);
    EXPECT_EQ(car().inputs.throttle, 0.0f);
    EXPECT_EQ(car().currentGear(), 0);
    EXPECT_EQ(car().getComponent<platform::RigidBody>()->constraints(), platform::kFreezePositionX);
    EXPECT_TRUE(events("mission", "completed").empty());
    body().setSpeedKmh(0.5f);  // exactly the threshold: nothing this frame
    rt.frames(1);
    EXPECT_TRUE(events("mission", "completed").empty());
    body().setSpeedKmh(0.4f);
    // Three frames below the threshold, so a completion reported on every slow frame would be
    // counted more than once.
    rt.frames(3);
    EXPECT_EQ(events("mission", "completed").size(), 1u);
    // The flag is static and outlives the scene, so it has to be down again after a completion or
    // the next mission would begin as finished.
    EXPECT_FALSE(McompChecker::isCompleted);
}

TEST_F(CourseParts, OnlyTheCarTaggedPlayerCountsAtTheFinish) {
    start(1);
    auto& finish = place<McompChecker>("Finish");
    auto& stranger = rt.engine().createObject("Rock").addComponent<platform::BoxCollider>();
    finish.onTriggerEnter(stranger);
    EXPECT_FALSE(McompChecker::isCompleted);
}

TEST_F(CourseParts, AGateLetsThroughOnlyACarFasterThanItsSpeed) {
    struct Case {
        float carSpeed;
        bool passes;
    };
    // The pair brackets the boundary: exactly 60 is stopped, since the car has to be faster than
    // the gate's speed and not merely equal to it.
    for (Case c : {Case{60.0f, false}, Case{60.5f, true}}) {
        struct Run : CourseParts {
            void TestBody() override {}
        } run;
        run.start(1);
        auto& gate = run.place<SpeedChecker>("Gate");
        gate.speed = 60;
        run.rt.frames(1);
        run.body().setSpeedKmh(c.carSpeed);
        // A wheel's collider, a child of the car, enters the gate.
        auto& wheel =
            run.rt.engine().createObject("Wheel", &run.car().object()).addComponent<platform::SphereCollider>();
        // The collider handed over sits on a child object, so the gate has to find the car it
        // belongs to rather than look only at the object that touched it.
        gate.onTriggerEnter(wheel);
        run.rt.frames(1);
        // A passed gate is removed from the scene, so the gate reference must not be used from
        // here on. A gate that stops the car stays and takes away control.
        EXPECT_EQ(run.rt.engine().findByName("Gate") == nullptr, c.passes) << c.carSpeed;
        EXPECT_EQ(run.car().canControl, c.passes) << c.carSpeed;
    }
}

TEST_F(CourseParts, AGateThatStopsTheCarEndsTheRunAndSaysTooSlow) {
    prefs().setInt("tut", 1);
    start(1);
    gm().StartEngine();
    auto& gate = place<SpeedChecker>("Gate");
    gate.speed = 60;
    // The gate was created at run time and has no panel from the scene, so the test connects one
    // itself.
    gate.TooSlow = rt.object("Canvas/TooSlow").handle();
    rt.frames(1);
    body().setSpeedKmh(55);
    gate.onTriggerEnter(carCollider());
    EXPECT_TRUE(shown("Canvas/TooSlow"));
    // ASSERT and not EXPECT, because the next line indexes the list and an empty one would be read
    // out of bounds.
    ASSERT_EQ(events("mission", "too slow").size(), 1u);
    EXPECT_EQ(events("mission", "too slow")[0]["needed"], 60);
    ASSERT_EQ(events("mission", "failed").size(), 1u);
    EXPECT_EQ(events("mission", "failed")[0]["reason"], "TOO SLOW");
    // A second touch of the same gate says nothing more.
    gate.onTriggerEnter(carCollider());
    EXPECT_EQ(events("mission", "failed").size(), 1u);
    // The failure panel, with the reason on it, well before the countdown's end.
    rt.seconds(GameManager::kFailurePanelDelay + 0.1);
    EXPECT_TRUE(shown("Canvas/MissionFail"));
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/FailReason").text, "TOO SLOW");
}

TEST_F(CourseParts, TheHudWarnsACarComingUpToAGateTooSlowly) {
    start(1);
    auto& gate = place<SpeedChecker>("Gate");
    gate.speed = 60;
    // With the gate at z = 200, the cases put the car 100 and 50 units before it and 5 units past
    // it. The warning distance therefore lies somewhere between 50 and 100.
    gate.transform().setPosition({0, 0, 200});
    gate.Warning = rt.object("Canvas/GateWarning").handle();
    gate.WarningText = rt.component<platform::TextLabel>("Canvas/GateWarning").handleAs<platform::TextLabel>();
    struct Case {
        float z, x, kmh;
        bool warned;
    };
    const Case cases[] = {
        {100, 0, 40, false},                        // too far before it
        {150, 0, 40, true},  {150, 0, 60, true},    // 60 is not faster than 60
        {150, 0, 61, false}, {150, 15, 40, false},  // fast enough; off to the side
        {205, 0, 40, false},                        // past it
    };
    // The cases share one scene and run in order, so the warning also has to go away again: the
    // fourth case follows two in which it was shown.
    for (const Case& c : cases) {
        car().transform().setPosition({c.x, 0.7f, c.z});
        body().setSpeedKmh(c.kmh);
        rt.frames(1);
        EXPECT_EQ(shown("Canvas/GateWarning"), c.warned) << c.z << " m, " << c.kmh << " km/h";
    }
    // The last case left the warning hidden. It is brought back here, since otherwise the check
    // after the gate is destroyed would pass without proving anything.
    car().transform().setPosition({0, 0.7f, 150});
    body().setSpeedKmh(40);
    rt.frames(1);
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/GateWarning").text, SpeedChecker::warningFor(60));
    rt.engine().destroy(gate.object());
    rt.frames(2);
    EXPECT_FALSE(shown("Canvas/GateWarning")) << "a gate passed takes its warning with it";
}

TEST_F(CourseParts, TrafficDrivesAlongItsOwnForwardAxisAndJumpsBackAtTheLaneEnd) {
    start(1);
    auto& lane = rt.engine().createObject("Truck");
    lane.transform().setPosition({3, 0, 100});
    // Half a turn points the truck's forward axis along -z. Two frames of 0.4 then bring it to
    // 99.2, while movement along the world axis would give 100.8.
    lane.transform().setEulerAngles({0, 180, 0});
    auto& traffic = lane.addComponent<Traffic>();
    traffic.speed = 1;
    rt.frames(1, 1.0 / 50);
    rt.frames(1, 1.0 / 50);
    EXPECT_NEAR(lane.transform().position().z, 100 - 0.8f, 1e-4);  // 0.4 units a frame at 50 fps
    auto& zone = rt.engine().createObject("LaneEnd");
    // The tag is what marks the end of the lane, so it is set before the collider is handed to the
    // handler.
    zone.setTag("repos");
    traffic.onTriggerEnter(zone.addComponent<platform::BoxCollider>());
    // The truck returns to where it stood when the run began, which is why its position is set
    // before the component is added.
    EXPECT_NEAR(lane.transform().position().z, 100, 1e-5);
}

TEST_F(MissionTest, TheProgressPointerMovesTheSameWayForCoursesInBothDirections) {
    for (float sign : {1.0f, -1.0f}) {
        struct Run : MissionTest {
            void TestBody() override {}
        } run;
        run.start(1);
        auto& bar = run.rt.component<map>("gm");
        bar.distance = 1000;
        // For the reversed course both the start and the car's position are negative. Either way
        // the car has covered 400 of 1000 units, and the pointer must move the same 210 to the
        // same side.
        bar.strtPos = 50 * sign;
        const float startX = bar.strtngPoint;
        auto pos = run.car().transform().position();
        run.car().transform().setPosition({pos.x, pos.y, 450 * sign});
        run.rt.frames(1);
        EXPECT_NEAR(run.rt.object("Canvas/GamePlayUI/ProgressPointer").transform().localPosition().x - startX, 210,
                    1e-3)
            << "direction " << sign;
    }
}

}  // namespace
