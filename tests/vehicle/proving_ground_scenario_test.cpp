// The proving ground run through the command line, as a level check would run it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/prefs_dir.h"

namespace {

// What one run leaves behind: the parsed car events in order, and the raw text of the last one for
// an exact comparison.
struct CarTrace {
    std::vector<nlohmann::json> cars;
    std::string lastCarLine;
    int exitCode = -1;
};

// Starts the engine, holds full throttle from second 1 and quits at 24, reading the car events
// from the program's standard output.
CarTrace runProvingGround(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const auto script = dir / "drive.txt";
    std::ofstream(script) << "at 0 car engine\n"
                             "at 1 input throttle 1\n"
                             "at 24 quit\n";
    const std::string command = std::string(STUNT_BINARY) + " run --headless --scene proving_ground --prefs " +
                                (dir / "prefs").string() + " --script " + script.string() + " --trace-car 60";
    CarTrace run;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    char buffer[4096];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, out)) {
        line += buffer;
        // fgets returns at most 4095 characters at a time, so a longer line arrives in pieces and
        // is collected until its newline shows up.
        if (line.back() != '\n') continue;
        // With exceptions off, text that is not JSON gives a discarded value, which is not an
        // object, so ordinary output lines are skipped.
        auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.value("event", "") == "car") {
            run.cars.push_back(event);
            run.lastCarLine = line;
        }
        line.clear();
    }
    // pclose returns a wait status, where 0 means a normal exit with code 0.
    run.exitCode = pclose(out);
    return run;
}

// Roll is an angle from 0 to 360, so a slight lean to the other side reads near 360: 358 becomes
// 2.
float rollOffLevel(const nlohmann::json& car) {
    const float roll = car["rotation"][2].get<float>();
    return std::min(roll, 360 - roll);
}

}  // namespace

TEST(ProvingGround, TheCarAcceleratesJumpsTheRampAndLandsOnItsWheels) {
    const auto dir = test::tempFolder("stunt_proving_ground");
    std::filesystem::remove_all(dir);
    const CarTrace first = runProvingGround(dir / "a");
    ASSERT_EQ(first.exitCode, 0);
    // This also keeps the fixed indexes below within the list.
    ASSERT_GE(first.cars.size(), 20u);

    // Speed rises through the gears.
    EXPECT_EQ(first.cars[0]["engine"], "running");
    EXPECT_GT(first.cars[5]["speed"].get<float>(), first.cars[2]["speed"].get<float>() + 20);
    int gear = 0;
    float peak = 0, jumpZ = 0;
    // Finds the highest gear, and the highest sampled point of the drive together with its z,
    // which tells where the jump peaked.
    for (auto& c : first.cars) {
        gear = std::max(gear, c["gear"].get<int>());
        if (c["position"][1].get<float>() > peak) {
            peak = c["position"][1].get<float>();
            jumpZ = c["position"][2].get<float>();
        }
    }
    EXPECT_GT(gear, 1);
    // It flew off the ramp (which ends at z = 313, 2 m up) ...
    EXPECT_GT(peak, 3);
    EXPECT_GT(jumpZ, 313);
    // ... and drives on upright once it is down again.
    const auto& last = first.cars.back();
    EXPECT_GT(last["position"][2].get<float>(), jumpZ + 100);
    EXPECT_LT(last["position"][1].get<float>(), 1);
    EXPECT_LT(rollOffLevel(last), 5);
    EXPECT_GT(last["speed"].get<float>(), 100);
    EXPECT_EQ(last["damage"].get<float>(), 0);

    // The same script gives the same car, to the last digit.
    const CarTrace second = runProvingGround(dir / "b");
    // Comparing raw text catches differences in any field. Each run has its own folder, so the
    // second starts without the first one's preferences.
    EXPECT_EQ(second.lastCarLine, first.lastCarLine);
    std::filesystem::remove_all(dir);
}
