// A run is a function of its script: the same script twice writes the same bytes,
// whether the trace goes to a file or to standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TraceRepeat, TheSameScriptTwiceGivesByteIdenticalTracesWithAndWithoutTrace) {
    const fs::path dir = fs::temp_directory_path() / ("stuntrun-repeat-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Level 1 driven to the finish, with a trip to the background on the way.
    std::ofstream(dir / "script.txt") << "at 0 prefs int currentlevel 1\n"
                                         "at 0 prefs int tut 1\n"
                                         "at 0.5 call GameManager StartEngine\n"
                                         "at 1 autopilot on\n"
                                         "at 3 suspend\n";
    const std::string common = std::string(STUNT_BINARY) + " run --headless --scene _GamePlay --seconds 25 " +
                               "--trace-car 30 --script " + (dir / "script.txt").string();
    std::vector<std::string> traces;
    for (int i = 0; i < 2; ++i) {
        const fs::path file = dir / ("file-" + std::to_string(i) + ".jsonl");
        const fs::path out = dir / ("out-" + std::to_string(i) + ".jsonl");
        for (const std::string& cmd :
             {common + " --trace " + file.string() + " 2>/dev/null", common + " >" + out.string() + " 2>/dev/null"}) {
            const int status = std::system(cmd.c_str());
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        }
        traces.push_back(readAll(file));
        traces.push_back(readAll(out));
    }
    ASSERT_NE(traces[0].find("\"result\":\"completed\""), std::string::npos);  // a whole mission, not an empty run
    for (std::size_t i = 1; i < traces.size(); ++i) EXPECT_TRUE(traces[i] == traces[0]) << "trace " << i << " differs";
    fs::remove_all(dir);
}

}  // namespace
