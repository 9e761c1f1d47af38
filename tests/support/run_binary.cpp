/*
 * Starts the game binary through the shell in a scratch folder, waits for it to end, and loads its
 * trace, error output and exit code into memory. The folder is deleted before the result is
 * returned, so the queries on the result work on the parsed events alone.
 */
#include "tests/support/run_binary.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace test {

// An empty result matches every event of that name; otherwise an event without a result field
// counts as "" and is left out.
std::vector<nlohmann::json> Trace::named(const std::string& event, const std::string& result) const {
    std::vector<nlohmann::json> out;
    for (auto& e : events)
        if (e["event"] == event && (result.empty() || e.value("result", "") == result)) out.push_back(e);
    return out;
}

// The pointer leads into events, so it is valid only while this Trace lives and its list is
// unchanged; null means no match.
const nlohmann::json* Trace::first(const std::string& event, const std::string& result) const {
    for (auto& e : events)
        if (e["event"] == event && (result.empty() || e.value("result", "") == result)) return &e;
    return nullptr;
}

const nlohmann::json* Trace::lastWrite(const std::string& key) const {
    const nlohmann::json* found = nullptr;
    for (auto& e : events)
        if (e["event"] == "prefs" && e["key"] == key) found = &e;
    return found;
}

Trace runHeadless(const std::string& name, const std::string& script, const std::string& args) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("stuntrun-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "prefs");
    std::ofstream(dir / "script.txt") << script;
    const std::string cmd = std::string(STUNT_BINARY) + " run --headless --prefs " + (dir / "prefs").string() +
                            " --script " + (dir / "script.txt").string() + " --trace " +
                            (dir / "trace.jsonl").string() + " " + args + " 2>" + (dir / "err.txt").string();
    Trace t;
    const int status = std::system(cmd.c_str());
    // A run ended by a signal has no exit code and is reported as -1.
    t.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) t.events.push_back(nlohmann::json::parse(line));
    std::ifstream e(dir / "err.txt");
    t.err.assign(std::istreambuf_iterator<char>(e), {});
    fs::remove_all(dir);
    return t;
}

}  // namespace test
