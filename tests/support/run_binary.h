#pragma once
// Runs the stuntrun binary headless with a script, as a newcomer would from the
// README, and reads back its trace.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

struct Trace {
    int exitCode = -1;
    std::string err;
    std::vector<nlohmann::json> events;

    std::vector<nlohmann::json> named(const std::string& event, const std::string& result = "") const;
    const nlohmann::json* first(const std::string& event, const std::string& result = "") const;
    // The `prefs` write of `key`, the last one when there are several.
    const nlohmann::json* lastWrite(const std::string& key) const;
};

// Runs `stuntrun run --headless <args>` with `script` in a fresh folder of its own.
Trace runHeadless(const std::string& name, const std::string& script, const std::string& args);

}  // namespace test
