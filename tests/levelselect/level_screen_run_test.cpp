// The level screens run as a player meets them, headless, through the game's own
// binary: the trace of starting a level from the ring, and leaving while it loads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Gives a test its own directory with content, preferences, script and trace, runs the game as a
// separate process and judges it by the trace it leaves.
class LevelScreenRun : public ::testing::Test {
protected:
    fs::path dir;
    // Filled by run() in the order of the file. A second run would append to it, so a test calls
    // run() once.
    std::vector<json> trace;

    void SetUp() override {
        // The process id keeps runs of the same test side by side (other checkouts) apart.
        dir = fs::temp_directory_path() /
              ("stuntrun-levels-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
        // Clears what an interrupted run with the same process id may have left; old preferences
        // would spoil the test of a fresh store.
        fs::remove_all(dir);
        fs::create_directories(dir / "prefs");
        // The game's content, with stand-ins for the screens around the level screens
        // when the game has none yet.
        fs::copy(STUNT_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
        // Writes a scene with a single object where the copy has none; a scene that is there
        // already is left alone.
        for (const char* scene : {"_Store", "_Menu"})
            if (!fs::exists(dir / "content" / "scenes" / (std::string(scene) + ".json")))
                std::ofstream(dir / "content" / "scenes" / (std::string(scene) + ".json"))
                    << json{{"scene", scene}, {"objects", json::array({{{"name", "Marker"}}})}}.dump();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the game's exit code, or -1 if it did not exit normally, for instance when a signal
    // ended it. Its error output is kept in err.txt, which goes with the directory in TearDown().
    int run(const std::string& scene, const std::string& script, double seconds) {
        std::ofstream(dir / "script.txt") << script;
        const std::string cmd = std::string(STUNT_BINARY) + " run --headless --scene " + scene + " --prefs " +
                                (dir / "prefs").string() + " --content " + (dir / "content").string() + " --script " +
                                (dir / "script.txt").string() + " --seconds " + std::to_string(seconds) + " --trace " +
                                (dir / "trace.jsonl").string() + " 2>" + (dir / "err.txt").string();
        // Blocks until the game has ended, so the trace is complete when it is read below.
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir / "trace.jsonl");
        // One JSON document a line. A line that is cut short makes parse() throw, which fails the
        // test.
        for (std::string line; std::getline(in, line);) trace.push_back(json::parse(line));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<json> events(const std::string& name) const {
        std::vector<json> out;
        for (auto& e : trace)
            if (e["event"] == name) out.push_back(e);
        return out;
    }
    // The pointer leads into `trace` and is good until that changes; null means no match. The name
    // is compared before `match` is called, so `match` may read keys that only this kind of event
    // has: looking up a missing key in a const json is undefined.
    const json* first(const std::string& name, const std::function<bool(const json&)>& match) const {
        for (auto& e : trace)
            if (e["event"] == name && match(e)) return &e;
        return nullptr;
    }
};

TEST_F(LevelScreenRun, PlayOnAFreshStoreStartsLevelOneBehindTheLoadingScreen) {
    // The interstitial has loaded 2 s after the ad layer's first frame.
    ASSERT_EQ(run("_LevelScreen", "at 3 press Controls/PlayPanel/Play\n", 6), 0);
    const json* unlocked = first("prefs", [](const json& e) { return e["key"] == "unlockedlevel"; });
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ((*unlocked)["value"], 1);

    // Skips clicks up to 3 s. The delays below are measured from the time in the trace, not from
    // the 3 in the script, because the press falls on a frame.
    const json* click = first("sound", [](const json& e) { return e["clip"] == "click" && e["t"] > 3; });
    ASSERT_NE(click, nullptr);
    const double pressed = (*click)["t"];
    const int frame = (*click)["frame"];
    // Looks at the first match in the run, so an earlier event of the same kind fails the check as
    // well as a later one.
    auto sameFrame = [&](const std::string& name, const std::function<bool(const json&)>& match) {
        const json* e = first(name, match);
        return e && (*e)["frame"] == frame;
    };
    EXPECT_TRUE(
        sameFrame("active", [](const json& e) { return e["path"] == "Loading/LoadingScreen" && e["value"] == true; }));
    EXPECT_TRUE(sameFrame("prefs", [](const json& e) { return e["key"] == "currentlevel" && e["value"] == 1; }));
    EXPECT_TRUE(sameFrame("upload", [](const json& e) { return e["buffer"] == 256 && e["slice"] == 15; }));

    const json* shown = first("ad", [](const json& e) { return e["kind"] == "interstitial" && e["action"] == "show"; });
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR((*shown)["t"].get<double>() - pressed, 0.1, 1e-6);

    const auto loading = events("loading");
    // At least two reports are needed for the loop below to compare anything.
    ASSERT_GE(loading.size(), 2u);
    EXPECT_NEAR(loading.front()["t"].get<double>() - pressed, 2.0, 1e-6) << "the load starts 2 s after the press";
    for (std::size_t k = 1; k < loading.size(); ++k)
        EXPECT_GE(loading[k]["progress"].get<double>(), loading[k - 1]["progress"].get<double>());
    EXPECT_EQ(loading.back()["progress"], 1.0);
    const json* gameplay = first("scene", [](const json& e) { return e["name"] == "_GamePlay"; });
    ASSERT_NE(gameplay, nullptr);
    EXPECT_EQ((*gameplay)["async"], true);
    // The scene change follows the start of the load within 0.1 s.
    EXPECT_NEAR((*gameplay)["t"].get<double>() - pressed, 2.0, 0.1);
}

TEST_F(LevelScreenRun, LeavingForTheGarageWhileTheLevelLoadsStaysInTheGarage) {
    // The load starts 2 s after the press at 1 s; the way back is taken one frame later.
    ASSERT_EQ(run("_LevelScreen", "at 1 press Controls/PlayPanel/Play\nat 3.05 call LevelsR prev\n", 6), 0);
    ASSERT_FALSE(events("loading").empty()) << "the level had started loading";
    const auto scenes = events("scene");
    ASSERT_FALSE(scenes.empty());
    // The run goes on to 6 s, nearly three seconds after leaving, so a level that finished loading
    // late would show up as the last scene.
    EXPECT_EQ(scenes.back()["name"], "_Store") << "no later scene replaces the garage";
}

TEST_F(LevelScreenRun, TheBackKeyWhileAPageLoadsStaysOnTheMenu) {
    // This screen loads at the press without the ring's 2 s wait, so the key comes just 0.05 s
    // later to catch the load under way.
    ASSERT_EQ(run("_LevelPages", "at 1.5 press Canvas/Page/PlayButton\nat 1.55 key back down\nat 1.6 key back up\n", 4),
              0);
    ASSERT_FALSE(events("loading").empty()) << "the level had started loading";
    const auto scenes = events("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], "menu") << "no later scene replaces the menu";
}

}  // namespace
