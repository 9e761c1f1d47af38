#pragma once
// `stuntrun verify-run FILE`: drives a recorded run again, headless, from its inputs
// through the real simulation, and says whether it ends as the file says: the result,
// the frame the mission ended in, the rating and the rest of the outcome. A server could
// check a submitted run so instead of trusting it.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "runs/run_file.h"

namespace app {

class Runtime;

// Reads a run file that this program can drive again; false with `why` when it is
// missing, not a run file, damaged, or driven on other content or by another version.
bool readRunFile(const std::filesystem::path& file, runs::RunRecord& run, std::string& why);

// Sets up a fresh `runtime` as the run had it (the level, the car, owned, the tutorial
// done) and asks for the run to be driven again in the next gameplay scene, its clock
// put where the run's began.
void prepareReplay(Runtime& runtime, const runs::RunRecord& run, bool checking);

// The run's outcome as its re-drive ended (result "not ended" when it did not).
runs::RunOutcome redrive(const runs::RunRecord& run);

// Prints the recorded and the re-driven outcome; 0 when they match, 8 when they do not,
// 2 when the file cannot be driven again.
int verifyRun(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace app
