// A golden digest of whole missions: the trace of a level driven by the autopilot, with the
// first and the last car of the garage at a fixed frame rate, and the car's last pose, are
// hashed and compared with the values kept here. Any change to the physics, the cars, the
// courses or the rules moves a digest; when that change is intended, run the test, take the
// new values from its message and say in the commit why they moved.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/run_binary.h"

namespace {

// 64-bit FNV-1a over the trace's lines as JSON, in order.
std::uint64_t digestOf(const test::Trace& t) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const auto& e : t.events) {
        // Log lines name the run's own folder; what the game did is in the other events.
        if (e["event"] == "log") continue;
        for (const char c : e.dump() + "\n") {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

struct Golden {
    int level, car;
    std::uint64_t digest;
};

class GoldenDigest : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenDigest, OfTheAutopilotsMissionIsUnchanged) {
    const Golden& g = GetParam();
    const std::string script = fmt::format(
        "at 0 prefs int currentlevel {0}\nat 0 prefs int unlockedlevel {0}\nat 0 prefs int tut 1\n"
        "at 0 car select {1}\nat 0.5 call GameManager StartEngine\nat 1 autopilot on\n",
        g.level, g.car);
    const auto t = test::runHeadless(fmt::format("golden-{}-{}", g.level, g.car), script,
                                     "--scene _GamePlay --seconds 75 --fps 60 --trace-car 30");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    ASSERT_NE(t.first("mission", "completed"), nullptr) << "level " << g.level << ", car " << g.car;
    const auto cars = t.named("car");
    ASSERT_FALSE(cars.empty());
    const std::uint64_t digest = digestOf(t);
    EXPECT_EQ(digest, g.digest) << fmt::format(
        "level {}, car {}: the mission's digest is now 0x{:016x} (last pose {} {}). If this change is "
        "intended, update the digest here and say in the commit why it moved.",
        g.level, g.car, digest, cars.back()["position"].dump(), cars.back()["rotation"].dump());
}

INSTANTIATE_TEST_SUITE_P(Missions, GoldenDigest,
                         ::testing::Values(Golden{1, 0, 0xca23d749c0ce5a1cull}, Golden{1, 7, 0xd4ab774d038afed7ull},
                                           Golden{12, 0, 0xa082d758ecb053e3ull}, Golden{12, 7, 0xe8d15f19c59db8daull}),
                         [](const auto& param) {
                             return fmt::format("level{}car{}", param.param.level, param.param.car);
                         });

}  // namespace
