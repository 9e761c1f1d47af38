#pragma once
// A template of objects in a scene file (the music player, a repeated hazard) that
// code can build instances of at run time.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace platform {

struct Prefab {
    std::string name;
    std::string file;  // the scene file it came from, for messages
    std::shared_ptr<const nlohmann::json> description;
    explicit operator bool() const { return static_cast<bool>(description); }
};

}  // namespace platform
