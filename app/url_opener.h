#pragma once
// Hands a link to the system's browser or store, through SDL. Only what the
// platform's Application lets through reaches it (https addresses).
#include <string>

namespace app {

// False with `error` set when the system could not open it.
bool openUrlInSystem(const std::string& url, std::string& error);

}  // namespace app
