// The ad layer in a window: a scripted run taps the interstitial's close button on the
// screen, and the interstitial ends there and then, as the trace shows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

TEST(AdWindow, TheInterstitialsCloseButtonEndsIt) {
    const fs::path dir = fs::temp_directory_path() / ("stuntrun-ad-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "prefs");
    // The interstitial loads 2 s after the layer starts; in a window nothing closes it
    // by itself.
    std::ofstream(dir / "script.txt") << "at 0 prefs int currentlevel 1\n"
                                         "at 2.6 call Ads_Manager ShowInterstitial\n"
                                         "at 3.6 press AdLayer/Interstitial/Close\n"
                                         "at 4.0 quit\n";
    const std::string cmd = "SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 " + std::string(STUNT_BINARY) +
                            " play --scene _GamePlay --width 320 --height 180 --prefs " + (dir / "prefs").string() +
                            " --script " + (dir / "script.txt").string() + " --trace " +
                            (dir / "trace.jsonl").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(dir / "err.txt");
    const std::string err(std::istreambuf_iterator<char>(e), {});
    if (code == 3) GTEST_SKIP() << "no OpenGL context here: " << err;
    ASSERT_EQ(code, 0) << err;
    double shown = -1, closed = -1;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
        const auto ev = nlohmann::json::parse(line);
        if (ev["event"] != "ad" || ev.value("kind", "") != "interstitial") continue;
        if (ev["action"] == "show" && shown < 0) shown = ev["t"];
        if (ev["action"] == "close" && closed < 0) closed = ev["t"];
    }
    fs::remove_all(dir);
    ASSERT_GE(shown, 0) << "the interstitial never showed";
    ASSERT_GE(closed, 0) << "the close button did not end it";
    EXPECT_GE(closed, 3.6 - 1e-6) << "it stayed until the button";
    EXPECT_LT(closed, 3.9);
}
