#pragma once
// `stuntrun bench`: the figures that matter for a player's machine, measured in one run
// and printed beside their goals: the level drawn offscreen, start-up, memory, a whole
// mission, the physics step, the level's asynchronous load and a durable save.
#include <filesystem>
#include <iosfwd>

namespace app {

struct BenchOptions {
    int frames = 600;                   // frames drawn for the frame-rate figures
    std::filesystem::path benchBinary;  // empty: stunt_bench beside this program
};

// Always 0 once the table is printed; a figure that could not be measured says so.
int runBenchReport(const BenchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
