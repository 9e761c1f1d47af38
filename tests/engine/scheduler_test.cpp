// Delayed calls and stepwise routines wait in scaled time.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

using test::Probe;

// The expected wait is the delay divided by the scale: a call due in 1 s at scale 0.2 comes after
// 5 s of unscaled time.
struct ScaleCase {
    float timeScale;
    double unscaledSecondsUntilCall;  // negative: never within the run
};

class DelayedCallUnderTimeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DelayedCallUnderTimeScale, FiresAfterItsDelayOfScaledTime) {
    test::TestRuntime rt;
    auto& p = rt.engine().createObject("P").addComponent<Probe>();
    rt.engine().clock().setTimeScale(GetParam().timeScale);
    p.invoke("ping", 1.0);
    int frame = 0;
    // 600 frames are 10 s, twice the longest expected wait. The frozen case runs through all of
    // them, which is how it shows that the call never came.
    while (p.pings == 0 && frame < 600) {
        rt.frames(1);
        ++frame;
    }
    if (GetParam().unscaledSecondsUntilCall < 0) {
        EXPECT_EQ(p.pings, 0);
    } else {
        EXPECT_EQ(p.pings, 1);
        // Counting whole frames is exact to one frame at best, so a difference of 1/60 s is
        // allowed, with a little more for rounding.
        EXPECT_NEAR(frame / 60.0, GetParam().unscaledSecondsUntilCall, 1.0 / 60 + 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, DelayedCallUnderTimeScale,
                         ::testing::Values(ScaleCase{1.0f, 1.0}, ScaleCase{0.2f, 5.0}, ScaleCase{0.0f, -1}));

TEST(DelayedCalls, RepeatingCallFiresAfterItsFirstDelayThenEveryPeriod) {
    test::TestRuntime rt;
    auto& p = rt.engine().createObject("P").addComponent<Probe>();
    p.invokeRepeating("ping", 5.0, 10.0);
    // Long enough for the calls at 5, 15 and 25 s, and short of the next one at 35 s.
    rt.seconds(26);
    ASSERT_EQ(p.pings, 3);
    EXPECT_NEAR(p.pingTimes[0], 5.0, 1e-6);
    EXPECT_NEAR(p.pingTimes[1], 15.0, 1e-6);
    EXPECT_NEAR(p.pingTimes[2], 25.0, 1e-6);
}

TEST(DelayedCalls, CancelByNameDropsOnlyThatHandler) {
    test::TestRuntime rt;
    auto& p = rt.engine().createObject("P").addComponent<Probe>();
    p.invoke("ping", 0.5);
    p.invokeRepeating("ping", 0.1, 0.1);
    // A single and a repeating call are waiting under the same name, and one cancel drops both.
    // The second that follows is longer than either delay.
    p.cancelInvoke("ping");
    EXPECT_FALSE(p.isInvoking("ping"));
    rt.seconds(1);
    EXPECT_EQ(p.pings, 0);
}

TEST(DelayedCalls, StillFireWhileInactiveAndAreDroppedWithTheirComponent) {
    test::TestRuntime rt;
    auto& o = rt.engine().createObject("P");
    auto& p = o.addComponent<Probe>();
    p.invoke("ping", 0.5);
    // Switching the object off leaves its delayed calls waiting, unlike its routines, which end at
    // that moment.
    o.setActive(false);
    rt.seconds(1);
    EXPECT_EQ(p.pings, 1);

    auto& o2 = rt.engine().createObject("Q");
    o2.addComponent<Probe>().invoke("ping", 0.5);
    rt.engine().destroy(o2);
    rt.seconds(1);  // must not call into the freed component
    // The first probe's call has already fired, so a count of 0 means that the second one was
    // removed with its component.
    EXPECT_EQ(rt.engine().scheduler().pendingCalls(), 0u);
}

// A routine that logs each step with the scaled time it resumed at.
class Stepper : public platform::Component {
    STUNT_COMPONENT(Stepper)
public:
    std::vector<std::pair<std::string, std::uint64_t>> steps;  // (step, frame)
    platform::Routine run() {
        steps.emplace_back("start", engine().clock().frameCount());
        co_await platform::seconds(0.5);
        steps.emplace_back("half", engine().clock().frameCount());
        co_await platform::nextFrame();
        steps.emplace_back("next", engine().clock().frameCount());
        // Even a wait of zero seconds gives up the current frame: the routine goes on in frame 33,
        // not 32.
        co_await platform::seconds(0);
        steps.emplace_back("zero", engine().clock().frameCount());
        co_await platform::endOfFrame();
        steps.emplace_back("end", engine().clock().frameCount());
    }
};

TEST(Routines, StepsWaitForScaledSecondsTheNextFrameAndTheEndOfTheFrame) {
    test::TestRuntime rt;
    // Brings the frame count to 1, the number the first step is then expected to record.
    rt.frames(1);
    auto& s = rt.engine().createObject("S").addComponent<Stepper>();
    s.startRoutine(s.run());
    ASSERT_EQ(s.steps.size(), 1u);  // runs at once up to its first wait
    EXPECT_EQ(s.steps[0].second, 1u);
    rt.frames(40);
    ASSERT_EQ(s.steps.size(), 5u);
    // 0.5 s is 30 frames, and 1 + 30 is 31.
    EXPECT_EQ(s.steps[1].second, 31u);  // 30 frames of 1/60 s later
    EXPECT_EQ(s.steps[2].second, 32u);
    EXPECT_EQ(s.steps[3].second, 33u);
    EXPECT_EQ(s.steps[4].second, 33u);  // the end of the same frame
    EXPECT_EQ(rt.engine().scheduler().runningRoutines(), 0u);
}

// Counts every half second of scaled time, for ever.
class Ticker : public platform::Component {
    STUNT_COMPONENT(Ticker)
public:
    int ticks = 0;
    // The wait comes before the count, so ticks is the number of half seconds completed and stays
    // 0 at the start.
    platform::Routine run() {
        for (;;) {
            co_await platform::seconds(0.5);
            ++ticks;
        }
    }
};

TEST(Routines, StandStillWhileTheClockIsFrozenSlowDownInSlowMotionAndStopWhenDeactivated) {
    test::TestRuntime rt;
    auto& o = rt.engine().createObject("T");
    auto& t = o.addComponent<Ticker>();
    t.startRoutine(t.run());
    rt.engine().clock().setTimeScale(0);
    rt.seconds(2);
    EXPECT_EQ(t.ticks, 0);
    rt.engine().clock().setTimeScale(0.2f);
    rt.seconds(2.4);  // 0.48 s of scaled time: not yet
    EXPECT_EQ(t.ticks, 0);
    // Now 2.6 s have passed at scale 0.2, which is 0.52 s of scaled time and just over the half
    // second. The two frozen seconds before added nothing.
    rt.seconds(0.2);
    EXPECT_EQ(t.ticks, 1);
    // No frame runs between off and on, so the routine must be dropped by the switch itself;
    // switching the object on again does not bring it back.
    o.setActive(false);
    o.setActive(true);
    rt.engine().clock().setTimeScale(1);
    // At normal speed a routine still alive would add about four ticks in this time.
    rt.seconds(2);
    EXPECT_EQ(t.ticks, 1);  // stopped for good
    EXPECT_EQ(rt.engine().scheduler().runningRoutines(), 0u);
}

}  // namespace
