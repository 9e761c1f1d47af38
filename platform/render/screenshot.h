#pragma once
// Writes a captured frame (RGBA rows from the top) as a PNG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

bool writePng(const std::filesystem::path& file, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string& error);
// "stuntrun-YYYYMMDD-HHMMSS.png" for the moment given, in the current folder.
std::filesystem::path timestampedScreenshotName();

}  // namespace platform
