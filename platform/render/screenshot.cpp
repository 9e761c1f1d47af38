/*
 * Hands a captured frame to stb_image_write as a four-channel PNG, and names screenshots by local
 * time in the current folder.
 */
#include "platform/render/screenshot.h"

#include <ctime>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

bool writePng(const std::filesystem::path& file, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string& error) {
    // The size is worked out in size_t so large dimensions do not overflow int: 1920 by 1080 needs
    // 8294400 bytes. A longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "no picture to write";
        return false;
    }
    // The stride of width * 4 means rows follow each other without padding.
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::filesystem::path timestampedScreenshotName() {
    // The one place outside the loop that reads the wall clock: a file name for the player.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "stuntrun-%Y%m%d-%H%M%S.png", &local);
    return std::filesystem::current_path() / buf;
}

}  // namespace platform
