// `stuntrun play` on a machine without a display: it says so and stops, rather than
// running unseen in a window no one can look at.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(PlayWithoutDisplay, SaysThereIsNoDisplayAndExitsWithAnError) {
    const fs::path dir = fs::temp_directory_path() / ("stuntrun-nodisplay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 " +
                            std::string(STUNT_BINARY) + " play --scene _GamePlay --prefs " + dir.string() + " 2>" +
                            (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    std::ifstream e(dir / "err.txt");
    const std::string err((std::istreambuf_iterator<char>(e)), {});
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(WEXITSTATUS(status), 124) << "it ran on instead of stopping";
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
}
