#pragma once
// A quick reader for the well-formed JSON the game ships (scenes, cars, courses): the
// same document nlohmann's reader makes, in a fraction of the time. It takes only what
// it is sure of; anything else (a fault, a byte-order mark, a number out of range, very
// deep nesting) it leaves to the full reader, which also words the error.
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Parts of a document the reader need not make: in an object whose member `gate` comes
// before them and makes `leaves` say true, the members named in `parts` are checked as
// JSON but left as empty arrays. For each such object (keyed by the address of its
// members, `&value.get_ref<const object_t&>()`), `tally` counts the objects standing in
// the left-out arrays, and in arrays named `nest` inside them, at any depth. A left-out
// part holding a member named `stop` (whose meaning needs the whole document) makes the
// reader give up, so the caller reads the document whole.
struct JsonLeaveOut {
    std::string_view gate;
    std::function<bool(const nlohmann::json&)> leaves;
    std::vector<std::string_view> parts;
    std::string_view nest;
    std::string_view stop;
    std::unordered_map<const void*, std::size_t> tally;
};

// True with `out` set when `text` is one JSON value it read to the end.
bool readJsonQuickly(std::string_view text, nlohmann::json& out, JsonLeaveOut* leaveOut = nullptr);

}  // namespace platform
