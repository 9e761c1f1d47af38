// The preferences store: typed values with defaults, explicit saves, and files that
// survive crashes, damage and a full disk.
#include "platform/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "tests/support/prefs_dir.h"

namespace fs = std::filesystem;
using platform::PrefsStore;

namespace {

using TempDir = test::PrefsDir;

// Collects log lines and trace events.
struct Recorder {
    // Declared before log, which is built with its address and so must be destroyed first.
    platform::Trace trace;
    platform::Log log{&trace};
    std::vector<nlohmann::json> events;
    Recorder() {
        // Log lines arrive here too, as events named "log". The sink holds `this`, so a Recorder
        // has to stay where it was built.
        trace.setSink([this](const nlohmann::json& e) { events.push_back(e); });
        log.setPrintLevel(platform::LogLevel::Error);
    }
    // Each comparison adds 0 or 1. The lookup is on a const json, which cannot insert a missing
    // key, so every recorded event must carry "event".
    int count(const std::string& event) const {
        int n = 0;
        for (auto& e : events) n += e["event"] == event;
        return n;
    }
};

TEST(PrefsStore, EachTypeReadsBackAndAbsentOrMistypedKeysGiveTheCallersDefault) {
    PrefsStore store;
    store.setInt("cash", 8000);
    store.setFloat("sound", 1.0f);
    store.setString("control", "tlt");
    EXPECT_EQ(store.getInt("cash"), 8000);
    EXPECT_EQ(store.getFloat("sound"), 1.0f);
    EXPECT_EQ(store.getString("control"), "tlt");
    // Absent: the caller's default, or 0 / 0 / empty.
    EXPECT_EQ(store.getInt("mustang", 1), 1);
    EXPECT_EQ(store.getInt("gtr"), 0);
    EXPECT_EQ(store.getFloat("star3"), 0.0f);
    EXPECT_EQ(store.getString("LastTimeOpen"), "");
    // Another type than the key holds: the default.
    EXPECT_EQ(store.getFloat("cash", -1.0f), -1.0f);
    EXPECT_EQ(store.getString("sound", "x"), "x");
    EXPECT_EQ(store.getInt("control", 7), 7);
    // Keys are case-sensitive.
    EXPECT_FALSE(store.hasKey("Cash"));
    EXPECT_TRUE(store.hasKey("cash"));
}

TEST(PrefsStore, WritesBecomeDurableOnlyAtASaveOrAFlush) {
    TempDir dir;
    {
        PrefsStore store(dir.file(), nullptr);
        store.setInt("unlockedlevel", 2);
        store.setFloat("star1", 0.75f);
        ASSERT_TRUE(store.save());
        store.setInt("cash", 8000);  // after the save: not yet on disk
        // A second store on the same path sees what the file holds, not what the first store has
        // in memory, so the missing cash shows that setInt alone wrote nothing.
        PrefsStore peek(dir.file(), nullptr);
        EXPECT_EQ(peek.getInt("unlockedlevel"), 2);
        EXPECT_EQ(peek.getFloat("star1"), 0.75f);
        EXPECT_FALSE(peek.hasKey("cash"));
        ASSERT_TRUE(store.flush("quit"));
    }
    PrefsStore reopened(dir.file(), nullptr);
    EXPECT_EQ(reopened.getInt("cash"), 8000);
}

TEST(PrefsStore, ValuesSurviveTheFileExactly) {
    TempDir dir;
    const float awkward = 0.1f + 0.2f;
    {
        PrefsStore store(dir.file(), nullptr);
        store.setFloat("star12", awkward);
        // The lowest 32-bit value: its magnitude, 2147483648, does not fit a positive int, so
        // reading the sign and the digits separately in 32 bits would overflow.
        store.setInt("cash", INT32_MIN);
        // Eighteen digits are more than a double holds exactly (2^53 is about 9.0e15), so this
        // survives only if it stays a string in the file.
        store.setString("LastTimeOpen", "638712345678901234");
        // Quotes, a tab and a line break all have to be escaped in JSON and restored on reading.
        store.setString("quote", "a \"quoted\"\ttab\nline");
        ASSERT_TRUE(store.save());
    }
    PrefsStore reopened(dir.file(), nullptr);
    EXPECT_EQ(reopened.getFloat("star12"), awkward);
    EXPECT_EQ(reopened.getInt("cash"), INT32_MIN);
    EXPECT_EQ(reopened.getString("LastTimeOpen"), "638712345678901234");
    EXPECT_EQ(reopened.getString("quote"), "a \"quoted\"\ttab\nline");
}

TEST(PrefsStore, ADamagedFileIsKeptAsideWithOneWarningAndTheGameStartsFromDefaults) {
    const std::vector<std::string> damaged = {
        "{\"version\":1,\"values\":{\"cash\":{\"int\":5",  // torn
        "not json at all",
        "{\"values\":{\"cash\":{\"int\":\"lots\"}}}",     // wrong kind of value
        "{\"values\":{\"cash\":{\"int\":99999999999}}}",  // beyond 32 bits
        "[1,2,3]",
    };
    // One bad value is enough to reject a whole file: 99999999999 is valid JSON but above
    // 2147483647, and the store must still come up empty.
    for (const std::string& text : damaged) {
        TempDir dir;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the store opens the file.
        std::ofstream(dir.file()) << text;
        Recorder rec;
        PrefsStore store(dir.file(), &rec.log);
        EXPECT_TRUE(store.values().empty()) << text;
        // Stops the test here if nothing was set aside, since the lines below dereference the
        // result.
        ASSERT_TRUE(store.setAside().has_value()) << text;
        EXPECT_TRUE(fs::exists(*store.setAside()));
        EXPECT_FALSE(fs::exists(dir.file()));
        std::ifstream kept(*store.setAside());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);  // nothing lost
        // Exactly one log line, and an assertion because events[0] is read next.
        ASSERT_EQ(rec.count("log"), 1) << text;
        EXPECT_NE(rec.events[0]["message"].get<std::string>().find(store.setAside()->string()), std::string::npos);
        EXPECT_EQ(rec.events[0]["level"], "warning");
    }
}

TEST(PrefsStore, ASecondDamagedFileDoesNotOverwriteTheFirstOneKeptAside) {
    TempDir dir;
    std::ofstream(dir.file()) << "first damage";
    std::optional<fs::path> firstAside;
    {
        // One game at a time: the first one ends before the second starts.
        PrefsStore first(dir.file(), nullptr);
        // Copied out because the store, and the path it reports, end with this block.
        firstAside = first.setAside();
    }
    std::ofstream(dir.file()) << "second damage";
    PrefsStore second(dir.file(), nullptr);
    ASSERT_TRUE(firstAside && second.setAside());
    // Both files were damaged under the same name, so the second has to be given a different name
    // from the one already taken.
    EXPECT_NE(*firstAside, *second.setAside());
    EXPECT_TRUE(fs::exists(*firstAside));
}

TEST(PrefsStore, AFullDiskKeepsThePreviousFileAndLogsAnError) {
    TempDir dir;
    {
        PrefsStore store(dir.file(), nullptr);
        store.setInt("cash", 1);
        ASSERT_TRUE(store.save());
    }
    // A child with a tiny file-size limit stands in for a full disk: its write fails
    // part-way, as a full disk's would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, as a failed expectation in it would not reach the
    // parent's results. It leaves by _exit, which skips destructors, so the directory both
    // processes share is not cleaned up under the parent.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Sixteen bytes, soft and hard. With SIGXFSZ ignored, a write past the limit returns an
        // error instead of killing the child.
        rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Recorder rec;
        PrefsStore store(dir.file(), &rec.log);
        store.setInt("cash", 2);
        // 4096 characters cannot fit in 16 bytes, however compactly the rest is written.
        store.setString("padding", std::string(4096, 'x'));
        const bool saved = store.save();
        // A count of one also shows that opening the intact file logged nothing.
        const bool logged = rec.count("log") == 1 && rec.events.back()["level"] == "error";
        ::_exit(!saved && logged ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code to read, so that case fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed save was reported as success or not logged";
    PrefsStore after(dir.file(), nullptr);
    EXPECT_FALSE(after.setAside().has_value());
    EXPECT_EQ(after.getInt("cash"), 1);
    // rfind from position 0 can match only at the start of the name, so 0 means the name has this
    // prefix.
    for (auto& entry : fs::directory_iterator(dir.path()))  // no temporary file is left behind
        EXPECT_NE(entry.path().filename().string().rfind("prefs.json.tmp", 0), 0u) << entry.path();
}

TEST(PrefsStore, AProcessKilledWhileSavingLeavesTheOldOrTheNewStateEveryTime) {
    TempDir dir;
    // The fixed seed repeats the same delays, 0.2 to 20 ms, on each run; where in a save the kill
    // lands still depends on scheduling.
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // This loop has no exit: the child saves until the parent kills it, so it never runs the
        // checks below.
        if (child == 0) {
            // Every saved state is consistent: all keys hold the same generation.
            PrefsStore store(dir.file(), nullptr);
            // Carries on from what the previous round left on disk; in an empty directory getInt
            // gives 0 and the first generation is 1.
            for (int generation = store.getInt("generation") + 1;; ++generation) {
                store.setInt("generation", generation);
                for (int level = 1; level <= 15; ++level)
                    store.setFloat("star" + std::to_string(level), float(generation));
                store.setString("LastTimeOpen", std::to_string(generation));
                store.save();
            }
        }
        ::usleep(std::uniform_int_distribution<int>(200, 20000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Opened after waitpid has reaped the child, so nothing is still writing the file.
        PrefsStore survivor(dir.file(), nullptr);
        ASSERT_FALSE(survivor.setAside().has_value()) << "round " << round << ": a torn file";
        // Killed before its first save: no file yet, and so no keys at all.
        const int generation = survivor.getInt("generation");
        // With generation 7 on disk each star must read 7.0 and the string "7". With 0 there are
        // no keys, so each star must give the -1 passed as default, which no saved generation
        // could produce.
        const float star = generation ? float(generation) : -1.0f;
        for (int level = 1; level <= 15; ++level)
            ASSERT_EQ(survivor.getFloat("star" + std::to_string(level), -1.0f), star) << "round " << round;
        ASSERT_EQ(survivor.getString("LastTimeOpen"), generation ? std::to_string(generation) : "");
    }
}

TEST(PrefsStore, WritesSavesAndFlushesAreTraced) {
    Recorder rec;
    PrefsStore store;
    store.setTrace(&rec.trace);
    store.setInt("cash", 10000);
    store.save();
    store.flush("suspend");
    // Three calls, three events: a flush does not add a "save" event of its own. The assertion
    // also guards the indexes below.
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0]["event"], "prefs");
    EXPECT_EQ(rec.events[0]["key"], "cash");
    EXPECT_EQ(rec.events[0]["type"], "int");
    EXPECT_EQ(rec.events[0]["value"], 10000);
    EXPECT_EQ(rec.events[1]["event"], "save");
    EXPECT_EQ(rec.events[2]["event"], "flush");
    EXPECT_EQ(rec.events[2]["reason"], "suspend");
}

}  // namespace
