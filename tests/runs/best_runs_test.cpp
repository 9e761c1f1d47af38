// The best run of a level is the highest rated, the earlier of two alike; it is kept as
// ghosts/levelN.run beside the preferences, and a file there that the game cannot trust
// (damaged, of another level, driven on other content or by another version, of a newer
// format) is set aside with one warning and never read as a ghost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "runs/run_archive.h"
#include "tests/support/prefs_dir.h"

namespace fs = std::filesystem;

namespace {

// These tests write runs into a temporary preferences directory and read them back through the
// archive, checking which run is kept and what becomes of a file that is refused. This struct
// gives each case its own log and gathers the warnings from the trace, so a test can count them
// and read their text. The sink captures this object's address, so it must stay where it was
// built.
struct Logged {
    // Declared before the log, which takes its address: members are built in this order and
    // destroyed in reverse.
    platform::Trace trace;
    platform::Log log{&trace};
    std::vector<std::string> warnings;
    Logged() {
        trace.setSink([this](const nlohmann::json& e) {
            if (e["event"] == "log" && e["level"] == "warning") warnings.push_back(e["message"]);
        });
        // Only printing is limited to errors; warnings must still reach the trace, since the sink
        // above collects them there.
        log.setPrintLevel(platform::LogLevel::Error);
    }
};

// Makes the smallest run the tests need: one input entry and one frame. Digest and version come
// from the archive itself, so the run counts as current unless a case alters it. One rating fills
// all three rating fields, and lineSeconds serves as a mark to tell runs apart after reading.
runs::RunRecord runOf(runs::RunArchive& archive, const platform::Log& log, int level, float rating, float lineSeconds) {
    runs::RunRecord run;
    run.header.level = level;
    run.header.framesPerSecond = 60;
    run.header.stepSeconds = 1.0 / 120;
    run.header.contentDigest = archive.contentDigest(log);
    run.header.version = std::string(runs::RunArchive::version());
    run.header.outcome = {"completed", "", 0, rating, rating, rating, lineSeconds};
    run.inputs.resize(1);
    run.frameLengths = {{0, 1.0 / 60}};
    return run;
}

TEST(BestRuns, TheHigherRatingIsKeptAndATieKeepsTheEarlierRun) {
    struct Case {
        float firstRating, secondRating;
        bool secondIsBest;
    };
    // The second run always has the shorter time, 20 against 30, so the tie at 0.7 shows that time
    // does not decide: the 30 second run stays.
    for (const Case c : {Case{0.6f, 0.7f, true}, Case{0.7f, 0.7f, false}, Case{0.7f, 0.6f, false}}) {
        test::PrefsDir dir;
        Logged l;
        {
            runs::RunArchive archive(dir.path(), {});
            EXPECT_TRUE(archive.offer(runOf(archive, l.log, 3, c.firstRating, 30), l.log));
            EXPECT_EQ(archive.offer(runOf(archive, l.log, 3, c.secondRating, 20), l.log), c.secondIsBest);
        }
        // What a later run of the game reads from the file.
        runs::RunArchive later(dir.path(), {});
        const runs::RunRecord* best = later.best(3, l.log);
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->header.outcome.lineSeconds, c.secondIsBest ? 20 : 30) << c.firstRating << " " << c.secondRating;
        EXPECT_TRUE(fs::exists(dir.path() / "ghosts" / "level3.run"));
        EXPECT_TRUE(l.warnings.empty());
    }
}

TEST(BestRuns, AFileTheGameCannotTrustIsSetAsideWithOneWarning) {
    struct Case {
        const char* what;
        // A function and not ready bytes, because the content digest needs an archive, which
        // exists only once the case runs.
        std::function<std::string(runs::RunArchive&, const platform::Log&)> bytes;
        const char* reason;
        const char* asideAs;
    };
    const std::vector<Case> cases = {
        {"a changed byte",
         [](runs::RunArchive& a, const platform::Log& log) {
             std::string b = runs::encodeRun(runOf(a, log, 2, 0.5f, 30));
             // One bit is flipped after encoding, so the checksum already stored no longer fits
             // the bytes.
             b[40] = static_cast<char>(b[40] ^ 0x10);
             return b;
         },
         "checksum", "level2.run.damaged-1"},
        {"a run of another level",
         [](runs::RunArchive& a, const platform::Log& log) { return runs::encodeRun(runOf(a, log, 5, 0.5f, 30)); },
         "a run of level 5", "level2.run.stale-1"},
        {"other content",
         [](runs::RunArchive& a, const platform::Log& log) {
             runs::RunRecord run = runOf(a, log, 2, 0.5f, 30);
             // Flipping the lowest bit gives a different digest whatever the real one is.
             run.header.contentDigest ^= 1;
             return runs::encodeRun(run);
         },
         "other courses or cars", "level2.run.stale-1"},
        {"another version",
         [](runs::RunArchive& a, const platform::Log& log) {
             runs::RunRecord run = runOf(a, log, 2, 0.5f, 30);
             run.header.version = "0.0.9";
             return runs::encodeRun(run);
         },
         "version 0.0.9", "level2.run.stale-1"},
        {"a newer format",
         [](runs::RunArchive& a, const platform::Log& log) {
             std::string b = runs::encodeRun(runOf(a, log, 2, 0.5f, 30));
             // This byte too is changed after encoding, yet the file must be reported as newer and
             // set aside as stale, not as damaged.
             b[8] = 9;
             return b;
         },
         "newer", "level2.run.stale-1"},
    };
    for (const Case& c : cases) {
        test::PrefsDir dir;
        Logged l;
        runs::RunArchive archive(dir.path(), {});
        // Opening a file for writing does not create its directory, so it has to exist first.
        fs::create_directories(dir.path() / "ghosts");
        // The unnamed stream closes at the end of this statement, so the bytes are on file before
        // best looks for them. Binary mode keeps them unaltered on every platform.
        std::ofstream(dir.path() / "ghosts" / "level2.run", std::ios::binary) << c.bytes(archive, l.log);
        EXPECT_EQ(archive.best(2, l.log), nullptr) << c.what;
        // The second lookup must neither find a ghost nor warn again, which the count below
        // confirms.
        EXPECT_EQ(archive.best(2, l.log), nullptr) << c.what;
        // Stops the test here on a wrong count, since the next line reads the first warning.
        ASSERT_EQ(l.warnings.size(), 1u) << c.what;
        EXPECT_NE(l.warnings[0].find(c.reason), std::string::npos) << c.what << ": " << l.warnings[0];
        EXPECT_FALSE(fs::exists(dir.path() / "ghosts" / "level2.run")) << c.what;
        EXPECT_TRUE(fs::exists(dir.path() / "ghosts" / c.asideAs)) << c.what;
        // A new run of the level is kept in its place.
        EXPECT_TRUE(archive.offer(runOf(archive, l.log, 2, 0.1f, 40), l.log)) << c.what;
        EXPECT_EQ(runs::RunArchive(dir.path(), {}).best(2, l.log)->header.outcome.lineSeconds, 40) << c.what;
    }
}

}  // namespace
