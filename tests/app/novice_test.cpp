// The new player of `stuntrun playtest`: it steers with keys only, the same seed drives
// the same run, and the command refuses a bad option by name.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/car_actions.h"
#include "app/game_actions.h"
#include "app/headless.h"
#include "app/novice_actions.h"
#include "app/runtime.h"
#include "app/verify_levels.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/support/prefs_dir.h"
#include "tests/support/run_binary.h"

namespace {

namespace fs = std::filesystem;

// The runner is driven inside the test process, so a frame hook can read the car's inputs
// directly. The hook gathers values while the run goes on, and they are judged once it has ended.
TEST(Novice, SteersWithTheKeysOnlyLeftNothingOrRight) {
    const fs::path dir = test::tempFolder("stuntrun-novice-keys");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "drive.txt") << app::levelScript(1, 0, "at 1 novice 4\n");
    app::HeadlessOptions options;
    options.scene = "_GamePlay";
    options.prefsDir = dir / "prefs";
    options.script = dir / "drive.txt";
    options.seconds = 30;
    options.trace = dir / "trace.jsonl";
    app::HeadlessRunner runner;
    app::addGameActions(runner);
    app::addNoviceActions(runner);
    app::addCarActions(runner, 0);
    // A set keeps each distinct value once, so the later exact comparison fails on a single
    // in-between value such as 0.5, and also if one of the three never occurs.
    std::set<float> steer;
    float farthest = 0;
    runner.onEveryFrame([&](app::Runtime& runtime) {
        // Frames without a player car, or with one that cannot be controlled yet, are left out, so
        // their steering does not count.
        if (auto* car = platform::findPlayerVehicle(runtime.engine()); car && car->canControl) {
            steer.insert(car->inputs.steer);
            // The maximum is kept, so a car that ends the run further back still counts with its
            // best distance.
            farthest = std::max(farthest, car->transform().position().z);
        }
    });
    std::ostringstream err;
    ASSERT_EQ(runner.run(options, err), 0) << err.str();
    EXPECT_EQ(steer, (std::set<float>{-1, 0, 1}));  // and it does steer both ways
    EXPECT_GT(farthest, 150);                       // round the first bends, not parked
    fs::remove_all(dir);
}

TEST(Novice, TheSameSeedDrivesTheSameRunAndAnotherSeedAnother) {
    // Returns the run's car events as one string, one dumped event per line, so two runs compare
    // as plain text.
    auto drive = [](int seed) {
        const auto t = test::runHeadless(fmt::format("novice-seed{}", seed),
                                         app::levelScript(2, 0, fmt::format("at 1 novice {}\n", seed)),
                                         "--scene _GamePlay --seconds 30 --trace-car 15");
        // An ASSERT would not compile here, because it returns nothing from a lambda that must
        // return a string.
        EXPECT_EQ(t.exitCode, 0) << t.err;
        std::string cars;
        for (const auto& e : t.named("car")) cars += e.dump() + "\n";
        return cars;
    };
    const std::string first = drive(3);
    // Without this check, two runs that traced no car would compare equal and pass.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(drive(3) == first);
    EXPECT_FALSE(drive(11) == first);
}

struct BadOption {
    std::string args;
    std::string named;
};

class PlaytestRefuses : public ::testing::TestWithParam<BadOption> {};

TEST_P(PlaytestRefuses, ABadOptionByName) {
    const fs::path err = test::tempFolder("stuntrun-playtest-err") += ".txt";
    // The arguments go in unquoted, so the shell splits "--runs 0" into an option and its value.
    const std::string cmd =
        std::string(STUNT_BINARY) + " playtest " + GetParam().args + " >/dev/null 2>" + err.string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << cmd;
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(GetParam().named), std::string::npos) << text;
    fs::remove(err);
}

// Each case pairs arguments with text that standard error must contain; for level 16 that includes
// the value as well as the option.
INSTANTIATE_TEST_SUITE_P(Options, PlaytestRefuses,
                         ::testing::Values(BadOption{"--runs 0", "--runs"}, BadOption{"--runs many", "--runs"},
                                           BadOption{"--car 8", "--car"}, BadOption{"--car -1", "--car"},
                                           BadOption{"--level 16", "--level 16"}, BadOption{"--level 0", "--level"},
                                           BadOption{"--level one", "--level"}));

TEST(Novice, ScriptRefusesASeedThatIsNoWholeNumber) {
    const auto t = test::runHeadless("novice-bad-seed", "at 1 novice fast\n", "--seconds 1");
    EXPECT_EQ(t.exitCode, 2);
    EXPECT_NE(t.err.find("novice takes a seed"), std::string::npos) << t.err;
}

}  // namespace
