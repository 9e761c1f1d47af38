#pragma once
// `stuntrun verify-levels`: the autopilot drives each level's course headless with a
// chosen car, and a table tells how each went.
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// Ignition at this moment of each run; the countdown starts on the next frame.
inline constexpr double kIgnitionAt = 0.5;

// A level and its time limit in seconds, from the course data.
struct LevelLimit {
    int level = 0;
    double limit = 0;
};

// The script of one mission: the level chosen and unlocked, car `car` bought and
// chosen, the tutorial done, the ignition on, then `driving` (script lines).
std::string levelScript(int level, int car, const std::string& driving);

// The levels `asked` (all of the course data when empty) with their limits; 2 with a
// message naming --level when one is not a level of the course data.
int chooseLevels(const std::vector<int>& asked, std::vector<LevelLimit>& chosen, std::ostream& err);

struct VerifyOptions {
    int car = 0;
    std::vector<int> levels;  // empty: every level of the course data
};

// Prints one line per level (result, time used of the limit, health left, rating);
// returns 0 when every level was finished, 1 when one was not, 2 on a setup problem.
int verifyLevels(const VerifyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
