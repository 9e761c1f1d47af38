// The headless runner as a player of scripts would use it: the trace it writes, the
// scripts it refuses, and the store it leaves alone when it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/prefs_dir.h"

namespace fs = std::filesystem;

namespace {

// What one run of the program leaves behind: its exit code, the trace with one JSON object per
// line, and all it wrote to the error stream. An exit code of -1 means that the process did not
// end by exiting, for example because a signal stopped it.
struct RunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> trace;
    std::string err;
};

class HeadlessRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The folder carries the name of the running test, which keeps the scripts, stores and
        // traces of different tests apart.
        dir = test::tempFolder("stuntrun-run-" +
                               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short never reached `TearDown`, so leftovers under the same name are
        // cleared before the start.
        fs::remove_all(dir);
        fs::create_directories(dir / "prefs");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the real program through the shell and waits for it. The caller's `args` are pasted
    // into the command unquoted, so several options can be given in one string.
    RunResult run(const std::string& script, const std::string& args) {
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before the program reads it.
        std::ofstream(dir / "script.txt") << script;
        const std::string cmd = std::string(STUNT_BINARY) + " run --headless --prefs " + (dir / "prefs").string() +
                                " --script " + (dir / "script.txt").string() + " --trace " +
                                (dir / "trace.jsonl").string() + " " + args + " 2>" + (dir / "err.txt").string();
        RunResult r;
        const int status = std::system(cmd.c_str());
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(dir / "trace.jsonl");
        // If the program wrote no trace file the loop has nothing to read and the trace stays
        // empty, which the test of refused scripts relies on. A line that is not valid JSON throws
        // and fails the test.
        for (std::string line; std::getline(in, line);) r.trace.push_back(nlohmann::json::parse(line));
        std::ifstream e(dir / "err.txt");
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }
    // Keeps the order of the trace, so index 0 is the earliest event of that name.
    static std::vector<nlohmann::json> events(const RunResult& r, const std::string& name) {
        std::vector<nlohmann::json> out;
        for (auto& e : r.trace)
            if (e["event"] == name) out.push_back(e);
        return out;
    }
};

TEST_F(HeadlessRun, StartupShowsTheSplashForThreeSecondsThenAsksForTheMenu) {
    auto r = run("at 0 prefs int currentlevel 4\n", "--seconds 4 --content " STUNT_TEST_DATA);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto scenes = events(r, "scene");
    ASSERT_GE(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "_Startup");
    // The write at 0 comes before the first scene exists.
    auto prefs = events(r, "prefs");
    ASSERT_EQ(prefs.size(), 1u);
    // Frames are compared and not times, so the order holds whatever time the two events carry.
    EXPECT_LT(prefs[0]["frame"].get<int>(), scenes[0]["frame"].get<int>());
    // The splash's first frame is the frame after the scene became active; the menu is
    // requested 3 s later (the test content has no menu, which the log reports).
    bool menuRequested = false;
    for (auto& e : events(r, "log"))
        if (e["message"].get<std::string>().find("_Menu.json") != std::string::npos) {
            menuRequested = true;
            EXPECT_NEAR(e["t"].get<double>(), scenes[0]["t"].get<double>() + 1.0 / 60 + 3.0, 1e-6);
        }
    EXPECT_TRUE(menuRequested);
    auto end = events(r, "end");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0]["prefs"]["currentlevel"], 4);
    // This script has no quit and the run ends at the 4 s given by --seconds, so the final flush
    // gives "close" as its reason; a scripted quit gives "quit".
    EXPECT_EQ(events(r, "flush").at(0)["reason"], "close");
}

TEST_F(HeadlessRun, PressTapsAButtonWhoseClickIsBoundInTheSceneFile) {
    auto r = run("at 0.5 press Canvas/Go\nat 1 quit\n", "--scene tap_test --content " STUNT_TEST_DATA);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto scenes = events(r, "scene");
    // The first scene event is the scene the run starts in, and the second is the one the button's
    // click loads.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "_Startup");
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 0.5 + 2.0 / 60, 1e-6);  // up on the next frame, load after it
    ASSERT_EQ(events(r, "quit").size(), 1u);
    EXPECT_EQ(events(r, "flush").at(0)["reason"], "quit");
}

TEST_F(HeadlessRun, APressHeldDownLiftsTheFingerAfterItsHoldAndTheClickComesThen) {
    auto r = run("at 0.5 press Canvas/Go 1.25\nat 3 quit\n", "--scene tap_test --content " STUNT_TEST_DATA);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto scenes = events(r, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    // The finger goes down at 0.5 and is held for 1.25 s, which makes 1.75. A click on the way
    // down would have loaded the scene more than a second earlier.
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 1.75 + 1.0 / 60, 1e-6);  // up at 1.75, the load after that frame
}

TEST_F(HeadlessRun, SuspendSendsTheGameAwayAndBackAsAPhoneDoesAndTheStoreFlushes) {
    auto r = run("at 0.5 prefs int cash 40\nat 1 suspend\nat 2 quit\n", "--content " STUNT_TEST_DATA);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> order;
    // The reason is joined to the name where an event has one, so a single comparison checks both
    // the order and which flush is which: the first falls between suspend and resume, the second
    // comes with the quit.
    for (auto& e : r.trace)
        if (e["event"] == "suspend" || e["event"] == "resume" || e["event"] == "flush")
            order.push_back(e["event"].get<std::string>() +
                            (e.contains("reason") ? ":" + e["reason"].get<std::string>() : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"suspend", "flush:suspend", "resume", "flush:quit"}));
    EXPECT_EQ(events(r, "resume").at(0)["frame"].get<int>(), events(r, "suspend").at(0)["frame"].get<int>() + 1);
    // The store was on disk while the game was away.
    std::ifstream in(dir / "prefs" / "prefs.json");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("\"cash\""), std::string::npos);
}

TEST_F(HeadlessRun, ALineThatCannotBeDoneIsTracedWithItsLineNumberAndTheRunGoesOn) {
    auto r =
        run("# nothing here is a component\nat 0.1 call GameManager StartEngine\nat 0.2 press Nowhere\nat 0.3 quit\n",
            "--content " STUNT_TEST_DATA);
    ASSERT_EQ(r.exitCode, 7) << r.err;  // lines that could not be done
    auto errors = events(r, "error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["line"], 2);
    EXPECT_EQ(errors[1]["line"], 3);
    EXPECT_EQ(events(r, "quit").size(), 1u);
}

TEST_F(HeadlessRun, ABadScriptOrArgumentStopsTheRunAndLeavesTheStoreUntouched) {
    // The value differs from an empty store, so a refused run that reset or rewrote it would show
    // in the comparison below.
    const std::string saved = "{\"version\":1,\"values\":{\"cash\":{\"int\":123}}}";
    struct Case {
        std::string script, args, message;
    };
    const std::vector<Case> cases = {
        {"at 0 prefs int cash lots\n", "", "script.txt:1: \"lots\" is not a 32-bit whole number"},
        {"at 0 quit\nat x quit\n", "", "script.txt:2: \"x\" is not a time in seconds"},
        {"at 1 fly away\n", "", "script.txt:1: unknown action \"fly\""},
        {"at 1 touch began 10\n", "",
         "script.txt:1: expected \"touch began|moved|stationary|ended|cancelled X Y [FINGER]\""},
        {"prefs int cash 5\n", "", "script.txt:1: expected \"at SECONDS ACTION ARGS...\""},
        {"at 0 key back sideways\n", "", "script.txt:1: the state must be down or up"},
        {"at 0 press Canvas/Go -1\n", "", "script.txt:1: HOLD_SECONDS must be a number of seconds from 0"},
        {"at 1 autopilot lane 1e300\n", "", "script.txt:1: lane takes a number of metres from -50 to 50"},
        // Bytes that are not UTF-8, wherever they stand in a line.
        {"at 0 prefs text name caf\xe9\n", "", "script.txt:1: column 25: byte 0xE9 is not UTF-8 text"},
        {"at 0 quit\nat 0 prefs int \xff 1\n", "", "script.txt:2: column 16: byte 0xFF is not UTF-8 text"},
        {"at 0 call Game\xc3 Start\n", "", "script.txt:1: column 15: byte 0xC3 is not UTF-8"},
        {"at 0 press Canvas/\x80\n", "", "script.txt:1: column 19: byte 0x80 is not UTF-8"},
        {"at 0 load \xed\xa0\x80\n", "", "script.txt:1: column 11: byte 0xED is not UTF-8"},
        {"at 0 press Canvas/Go 1 2\n", "", "script.txt:1: expected \"press PATH [HOLD_SECONDS]\""},
        {"at 1 key back down\n", "", "the run would never end"},
        {"at 0 quit\n", "--fps 0", "--fps"},
        {"at 0 quit\n", "--scene nope", "--scene nope: there is no scene file"},
    };
    for (const Case& c : cases) {
        // The store is written anew for each case, so every refusal is measured against the same
        // starting text.
        std::ofstream(dir / "prefs" / "prefs.json") << saved;
        auto r = run(c.script, c.args);
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << "expected: " << c.message << "\n  got: " << r.err;
        std::ifstream in(dir / "prefs" / "prefs.json");
        // The whole text is compared, so even saving the same values in another layout would count
        // as touching the store.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved) << c.script;
        // A refusal comes before the first event: not even a scene or an end is traced.
        EXPECT_TRUE(r.trace.empty()) << c.script;
    }
}

TEST_F(HeadlessRun, ADamagedStoreIsKeptAsideNamedInTheTraceAndTheRunStartsFromDefaults) {
    // The text breaks off in the middle of a value, as a write cut short would leave it.
    std::ofstream(dir / "prefs" / "prefs.json") << "{\"values\": {\"cash\": ";
    auto r = run("at 0.1 quit\n", "--content " STUNT_TEST_DATA);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto logs = events(r, "log");
    ASSERT_GE(logs.size(), 1u);
    // The warning must be the first log of the run, and it names the file the damaged text was
    // moved to.
    EXPECT_EQ(logs[0]["level"], "warning");
    EXPECT_NE(logs[0]["message"].get<std::string>().find("prefs.json.damaged-1"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "prefs" / "prefs.json.damaged-1"));
    // Nothing of the damaged text is carried over, and the values at the end are empty because
    // this script sets none.
    EXPECT_TRUE(events(r, "end").at(0)["prefs"].empty());
}

}  // namespace
