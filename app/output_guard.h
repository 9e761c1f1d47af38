#pragma once
// Output that fails is an exit code the player can read, never a signal that ends a
// mission before it is saved; and nothing the game opens may stand in for a closed
// standard stream.
#include <filesystem>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// At the start of the program: a file-size limit or a closed pipe makes writes fail
// (the store and the trace report it) instead of killing the game; a closed descriptor
// 0, 1 or 2 is taken by /dev/null opened for reading, so the store's lock file never
// becomes standard output and writes to a closed output still fail.
void guardStandardStreams();

// Why `trace` may not be written, or empty when it may: a trace inside the store's
// folder could write over a generation of the player's progress.
std::string traceRefusal(const std::filesystem::path& trace, const std::filesystem::path& prefsDir);

// Writes trace lines to `out` as JSON lines until the run's `end` event, which is the
// last line: what the runtime says while it is taken down after it is not the run's.
class TraceWriter {
public:
    explicit TraceWriter(std::ostream& out) : out_(out) {}
    void write(const nlohmann::json& line);

private:
    std::ostream& out_;
    bool ended_ = false;
};

}  // namespace app
