#pragma once
// A quick reader for the well-formed JSON the game ships (scenes, cars, courses): the
// same document nlohmann's reader makes, in a fraction of the time. It takes only what
// it is sure of; anything else (a fault, a byte-order mark, a number out of range, very
// deep nesting) it leaves to the full reader, which also words the error.
#include <nlohmann/json.hpp>
#include <string_view>

namespace platform {

// True with `out` set when `text` is one JSON value it read to the end.
bool readJsonQuickly(std::string_view text, nlohmann::json& out);

}  // namespace platform
