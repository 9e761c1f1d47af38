#pragma once
// Checks a script's text against every action the game knows, without running
// anything: the entry point for fuzzing the script reader and for tools.
#include <string>

namespace app {

// What is wrong with the script (file:line: why), or empty when it is good.
std::string checkScriptText(const std::string& text, const std::string& file = "script");

}  // namespace app
