// `stuntrun play --script`: the headless script's actions in the window, with
// screenshots of the frame each one names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/run_binary.h"

namespace fs = std::filesystem;

namespace {

// A PNG's width and height from its header; 0 when the file is not a PNG.
std::pair<int, int> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

// In the GlRenderer suite: it opens a GL context, which the sanitizer run treats apart.
TEST(GlRenderer, APlayScriptTakesTheScreenshotsItAsksForAndQuits) {
    const fs::path dir = fs::temp_directory_path() / ("stuntrun-play-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "prefs");
    std::ofstream(dir / "script.txt") << "at 0 prefs int currentlevel 2\n"
                                         "at 0.3 screenshot "
                                      << (dir / "splash.png").string()
                                      << "\n"
                                         "at 0.5 quit\n";
    const std::string cmd = "SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 " + std::string(STUNT_BINARY) +
                            " play --width 320 --height 180 --prefs " + (dir / "prefs").string() + " --script " +
                            (dir / "script.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(dir / "err.txt");
    const std::string err(std::istreambuf_iterator<char>(e), {});
    if (code == 3) GTEST_SKIP() << "no OpenGL context here: " << err;
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(pngSize(dir / "splash.png"), std::make_pair(320, 180)) << err;
    // The store took the script's write and flushed it at the scripted quit.
    std::ifstream prefs(dir / "prefs" / "prefs.json");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(prefs), {}).find("currentlevel"), std::string::npos);
    fs::remove_all(dir);
}

TEST(PlayScript, AHeadlessRunHasNothingToPhotographAndSaysSoOnTheLine) {
    test::Trace t = test::runHeadless("headless-shot", "at 0.1 screenshot x.png\nat 0.2 quit\n", "");
    EXPECT_FALSE(fs::exists("x.png"));
    ASSERT_EQ(t.named("error").size(), 1u) << t.err;
    EXPECT_EQ(t.named("error")[0]["line"], 1);
    EXPECT_NE(t.named("error")[0]["message"].get<std::string>().find("play --script"), std::string::npos);
}

}  // namespace
