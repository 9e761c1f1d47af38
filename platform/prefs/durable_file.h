#pragma once
// Writing a file so that a crash at any moment leaves either the old or the new
// contents, never a torn mix: a temporary file beside it under a name no other writer
// uses, every write checked, flushed to the disk, renamed over the old one, and the
// folder flushed.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Returns an empty string on success, else what went wrong; the old file is then kept.
// With `previous`, the file being replaced is first renamed to it (replacing whatever
// older file was there), so the last two generations stay on disk; a crash between the
// two renames leaves `path` missing and `previous` holding the last complete write.
std::string writeFileDurably(const std::filesystem::path& path, std::string_view contents,
                             const std::filesystem::path* previous = nullptr);

// The prefix of every temporary name writeFileDurably uses for `path`.
std::string temporaryPrefix(const std::filesystem::path& path);

}  // namespace platform
