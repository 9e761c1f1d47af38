#pragma once
// `stuntrun verify-levels`: the autopilot drives each level's course headless with a
// chosen car, and a table tells how each went.
#include <iosfwd>
#include <vector>

namespace app {

struct VerifyOptions {
    int car = 0;
    std::vector<int> levels;  // empty: every level of the course data
};

// Prints one line per level (result, time used of the limit, health left, rating);
// returns 0 when every level was finished, 1 when one was not, 2 on a setup problem.
int verifyLevels(const VerifyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
