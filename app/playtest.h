#pragma once
// `stuntrun playtest`: a new player (NoviceDriver) drives each level a number of times
// headless, each run with its own seed, and a table tells how the levels went for it:
// the share of runs finished, the time and health the finishers were left with, how
// runs most often ended and what hurt the car most.
#include <iosfwd>
#include <vector>

namespace app {

struct PlaytestOptions {
    int car = 0;
    int runs = 20;            // per level
    std::vector<int> levels;  // empty: every level of the course data
};

// Prints one line per level; the same options print the same table, byte for byte.
// Returns 0 when every run was played, 1 when one could not run, 2 on a setup problem.
int playtest(const PlaytestOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
