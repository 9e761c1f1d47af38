#pragma once
// Writing a file so that a crash at any moment leaves either the old or the new
// contents, never a torn mix: a temporary file beside it, every write checked, flushed
// to the disk, renamed over the old one, and the folder flushed.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Returns an empty string on success, else what went wrong; the old file is then kept.
std::string writeFileDurably(const std::filesystem::path& path, std::string_view contents);

}  // namespace platform
