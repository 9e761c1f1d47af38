#pragma once
#include <iosfwd>

namespace app {
// The stuntrun command line; returns the exit code.
int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);
}  // namespace app
