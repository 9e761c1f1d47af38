#pragma once
// The one way the game reads a whole file from outside: the store, scenes, courses and
// cars, scripts, fonts and the picture cache. Only a regular file is read (a symlink is
// followed, then checked), so a fifo cannot hang the start and a device cannot fill the
// memory, and each kind of file has a size it may not pass.
#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

// The most each kind of file may hold (docs/scene-files.md lists them). Reading JSON
// costs about 25 times its size in memory, so these are what the game can afford.
struct FileLimits {
    static constexpr std::size_t kStore = std::size_t{4} << 20;     // prefs.json and its previous generation
    static constexpr std::size_t kScene = std::size_t{64} << 20;    // a scene file
    static constexpr std::size_t kContent = std::size_t{16} << 20;  // courses, cars, ads
    static constexpr std::size_t kScript = std::size_t{16} << 20;   // a script of actions
    static constexpr std::size_t kFont = std::size_t{64} << 20;     // a font face
    static constexpr std::size_t kCache = std::size_t{64} << 20;    // the baked picture atlas
    // A recorded run: a minute at 60 frames a second is about 100 KB, so this holds an
    // hour-long pause in a window at 144 frames a second.
    static constexpr std::size_t kRun = std::size_t{16} << 20;
};

enum class FileRead {
    Read,     // `text` holds the whole file
    Missing,  // there is no such file
    Refused,  // not a regular file, too large or not readable: `why` says which
};

// Reads `file` into `text` when it is a regular file of at most `limit` bytes. Never
// blocks on a fifo and never reads past `limit` + 1 bytes, even from a file that grows.
FileRead readFileGuarded(const std::filesystem::path& file, std::size_t limit, std::string& text, std::string& why);

}  // namespace platform
