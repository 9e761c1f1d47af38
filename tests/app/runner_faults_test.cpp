// The runner tells the truth: pure JSON lines on standard output, exit codes that say
// what went wrong, options and scripts checked before anything runs, and a run with
// no --prefs that leaves the player's own store alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One finished run of the binary. exitCode keeps -1 when no normal exit was seen, so it can match
// none of the codes the tests expect, and out and err hold the two streams whole.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
    // Parses the text afresh on every call and returns it by value. A line that is not JSON, even
    // a blank one, makes parse throw and so fails the calling test; empty output gives an empty
    // list, so check the run before taking back().
    std::vector<nlohmann::json> trace() const {
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // A true comparison adds 1. An event without an "event" key reads as null, which equals no
    // name, so it is passed over.
    int count(const std::string& event) const {
        int n = 0;
        for (auto& e : trace()) n += e["event"] == event;
        return n;
    }
};

// Each test works in a folder of its own, with a store and a private copy of the test scenes, so
// it can add broken files without touching the shared test data.
class RunnerFaults : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the test name together keep tests that run in parallel processes out
        // of each other's files.
        dir = fs::temp_directory_path() / ("stuntrun-faults-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again: a folder left by a killed run would bring its old store
        // and scenes into this one.
        fs::remove_all(dir);
        fs::create_directories(dir / "prefs");
        fs::create_directories(dir / "content" / "scenes");
        fs::copy(fs::path(STUNT_TEST_DATA) / "scenes", dir / "content" / "scenes", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }

    // `stuntrun ARGS` with `script` in script.txt; standard output and error apart.
    RunResult run(const std::string& script, const std::string& args, const std::string& env = "") {
        // The unnamed stream closes at the end of this statement, so the script is on disk before
        // the shell starts the binary.
        std::ofstream(dir / "script.txt") << script;
        // env stands before the binary as shell assignments, as in "HOME=/x stuntrun run". Nothing
        // is quoted, so paths and arguments must hold no blanks or shell characters.
        const std::string cmd = env + " " + std::string(STUNT_BINARY) + " " + args + " >" + (dir / "out.txt").string() +
                                " 2>" + (dir / "err.txt").string();
        RunResult r;
        // system() gives a wait status, not the exit code: on Linux an exit with 4 comes back as
        // 1024, hence the macros on the next line.
        const int status = std::system(cmd.c_str());
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream o(dir / "out.txt"), e(dir / "err.txt");
        r.out.assign(std::istreambuf_iterator<char>(o), {});
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }
    // Names the script file that run() writes, so the result is meant to be passed to run() of the
    // same test. It sets no store; withPrefs adds one.
    std::string headless(const std::string& more) {
        return "run --headless --script " + (dir / "script.txt").string() + " --content " + (dir / "content").string() +
               " " + more;
    }
    std::string withPrefs(const std::string& more) {
        return headless("--prefs " + (dir / "prefs").string() + " " + more);
    }
};

TEST_F(RunnerFaults, StandardOutputCarriesOnlyTheTraceWhileLogLinesGoToStandardError) {
    // The test content has no menu: the splash's request for it is logged as an error.
    auto r = run("", withPrefs("--seconds 4"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(nlohmann::json::accept(line)) << "not a JSON line: " << line;
    EXPECT_NE(r.err.find("_Menu.json"), std::string::npos) << r.err;
    EXPECT_GE(r.count("log"), 1);
}

TEST_F(RunnerFaults, EachFailureHasAnExitCodeOfItsOwn) {
    std::ofstream(dir / "content" / "scenes" / "broken.json") << "{\"objects\": [";
    // A folder cannot be made beneath a regular file, not even by root, so the save fails wherever
    // the test runs; taking away permissions would not stop root.
    std::ofstream(dir / "blocker") << "a file where the store's folder would be";
    // Each row sets off one kind of failure and pairs its code with words from standard error.
    // /dev/full opens normally but refuses writes as if the disk were full, so the trace fails
    // while being written, not when opened.
    const struct {
        const char* what;
        std::string script, args;
        int code;
        const char* message;
    } cases[] = {
        {"a bad option", "", withPrefs("--seconds 1 --fps x"), 2, "--fps"},
        {"the first scene fails", "", withPrefs("--seconds 1 --scene broken"), 4, "first scene could not be loaded"},
        {"the store cannot be saved", "at 0 prefs int cash 5\n",
         headless("--seconds 0.5 --prefs " + (dir / "blocker" / "prefs").string()), 5,
         "preferences could not be saved"},
        {"the trace cannot be written", "", withPrefs("--seconds 0.5 --trace /dev/full"), 6,
         "trace could not be written"},
        {"a line cannot be done", "at 0.1 press Nowhere\n", withPrefs("--seconds 0.5"), 7, "1 script line(s)"},
        {"all is well", "at 0.1 prefs int cash 5\n", withPrefs("--seconds 0.5"), 0, ""},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "script.txt") << c.script;
        auto r = run(c.script, c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.what << "\n" << r.err;
        // The last row's empty message is found in any text, so for the good run only the exit
        // code counts.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
    }
}

TEST_F(RunnerFaults, ASceneFileWithBytesThatAreNotUtf8IsReportedNotThrownOver) {
    // A lone 0xE9 byte is é in Latin-1 but an unfinished sequence in UTF-8. The JSON library
    // throws when asked to write such a string out, so the error message must not carry the byte
    // raw into the trace.
    std::ofstream(dir / "content" / "scenes" / "latin1.json") << "{\"objects\": [{\"name\": \"caf\xe9\"}]}";
    std::ofstream(dir / "content" / "scenes" / "badname.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Rocket\u00e9"}]}]})";
    for (const char* scene : {"latin1", "badname"}) {
        auto r = run("", withPrefs(std::string("--seconds 0.5 --scene ") + scene));
        EXPECT_EQ(r.exitCode, 4) << scene << "\n" << r.err;  // not an abort in the trace writer
        bool logged = false;
        for (auto& e : r.trace())
            logged |= e["event"] == "log" && e["message"].get<std::string>().find(scene) != std::string::npos;
        EXPECT_TRUE(logged) << r.out;
    }
}

TEST_F(RunnerFaults, NumericOptionsAreCheckedWithMessagesInTheirOwnWords) {
    // The rows cover not-a-number, infinity, finite but huge values, negatives, and 2 frames per
    // second, just under the lowest allowed 3.
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"--seconds nan", "--seconds"},     {"--seconds 1e300", "--seconds"}, {"--seconds -1", "--seconds"},
        {"--fps 2", "from 3 to 1000"},      {"--fps inf", "--fps"},           {"--trace-car -1", "--trace-car"},
        {"--trace-car 1e9", "--trace-car"},
    };
    for (const auto& c : cases) {
        auto r = run("at 0 quit\n", withPrefs(c.args));
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // These are the first digits of the largest double written out in full, which a message
        // made from the type's own limits would show.
        EXPECT_EQ(r.err.find("1797693"), std::string::npos) << c.args << ": the range of a double\n" << r.err;
        // A refused option must stop the run before its first trace line.
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

TEST_F(RunnerFaults, RunHelpListsTheActionsTheDefaultsAndTheExitCodes) {
    auto r = run("", "run --help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* part : {"press PATH [HOLD_SECONDS]", "prefs int|float|text KEY VALUE", "screenshot FILE",
                             "suspend", "autopilot on|off|lane METRES", "=60", "Exit codes", "7 script"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

TEST_F(RunnerFaults, ScriptedLoadsAreCheckedBeforeTheRunAndOneAtZeroIsNotDropped) {
    // The load is due only at 1 second, yet the run must end with code 2 and no trace at all,
    // which shows the check comes before the start.
    auto missing = run("at 1 load nope\nat 2 quit\n", withPrefs(""));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("script.txt:1: load nope: there is no scene file"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());

    auto atZero = run("at 0 load tap_test\nat 0.5 quit\n", withPrefs(""));
    ASSERT_EQ(atZero.exitCode, 0) << atZero.err;
    std::vector<std::string> scenes;
    for (auto& e : atZero.trace())
        if (e["event"] == "scene") scenes.push_back(e["name"]);
    // The whole list is compared, so a default scene loaded ahead of the scripted one would fail
    // here too.
    EXPECT_EQ(scenes, std::vector<std::string>{"tap_test"});

    // The car waits for the scene; when the scene has no car, the line says so.
    auto noCar = run("at 0 car engine\nat 0.5 quit\n", withPrefs(""));
    EXPECT_EQ(noCar.exitCode, 7) << noCar.err;
    bool traced = false;
    for (auto& e : noCar.trace()) traced |= e["event"] == "error" && e["line"] == 1 && e["action"] == "car";
    EXPECT_TRUE(traced) << noCar.out;
}

TEST_F(RunnerFaults, ARunWithoutPrefsLeavesThePlayersOwnStoreAndAnalyticsAlone) {
    const fs::path home = dir / "home";
    fs::create_directories(home);
    // Both variables point into the test's folder, since a data folder can be found through
    // either: XDG_DATA_HOME directly, or .local under HOME when it is unset. Neither folder is
    // made beforehand, so finding one later means the run wrote there.
    const std::string env = "HOME=" + home.string() + " XDG_DATA_HOME=" + (home / "data").string();
    auto r = run("at 0 prefs int cash 5\nat 0.5 quit\n", headless(""), env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.trace().back()["prefs"]["cash"], 5);  // the run had a store of its own
    EXPECT_FALSE(fs::exists(home / "data"));
    EXPECT_FALSE(fs::exists(home / ".local"));
}

}  // namespace
