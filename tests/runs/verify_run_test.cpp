// A run recorded by a headless mission leaves ghosts/levelN.run, and `stuntrun verify-run`
// drives it again to the same end: the same result, finish frame and rating, bit for
// bit. A run edited by hand is caught, by its checksum or by the re-drive, and the
// player's actions (the ignition, pauses, the reset key) come back where they came.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/verify_levels.h"
#include "platform/core/file_read.h"
#include "runs/run_file.h"
#include "tests/support/prefs_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the real game binary as a child process to record missions, then has it drive the recorded
// files again and judges the exit code and the printed text. Each test works in its own folder: a
// script is written there, a headless mission leaves a run file under the preferences folder, and
// that file, or an altered copy, goes to verify-run. The tests expect 0 for a re-drive that
// matches, 2 for a file that is refused and 8 for a re-drive that ends differently. Recording has
// to come first, because the altered copies are made from a freshly recorded run.
struct Result {
    int exitCode = -1;
    std::string out, err;
};

// Binary mode keeps the bytes of a run file unchanged. A file that cannot be opened reads as an
// empty string.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class VerifyRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The folder carries the name of the running test, so two tests of this fixture do not
        // write over each other's files.
        dir = test::tempFolder("stuntrun-verify-run-" +
                               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, such as a run file that would
        // otherwise pass for a new recording.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Result command(const std::string& args) {
        // The line goes through the shell, which splits it at spaces, so the paths in it must not
        // contain any. Output and errors go to separate files because the tests look for a
        // refusal's reason in the error text and for the comparison in the output.
        const std::string cmd = std::string(STUNT_BINARY) + " " + args + " >" + (dir / "out.txt").string() + " 2>" +
                                (dir / "err.txt").string();
        const int status = std::system(cmd.c_str());
        // The status from the shell has to be unpacked before it is an exit code; -1 stands for a
        // command that did not exit normally.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(dir / "out.txt"), readAll(dir / "err.txt")};
    }
    // A headless mission of `level` as the README runs one; the run file it leaves.
    fs::path record(int level, const std::string& driving = "at 1 autopilot on\n") {
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the game starts.
        std::ofstream(dir / "script.txt") << app::levelScript(level, 0, driving);
        const Result r =
            command("run --headless --scene _GamePlay --seconds 120 --prefs " + (dir / "prefs").string() +
                    " --script " + (dir / "script.txt").string() + " --trace " + (dir / "trace.jsonl").string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return dir / "prefs" / "ghosts" / ("level" + std::to_string(level) + ".run");
    }
    Result verify(const fs::path& file) { return command("verify-run " + file.string()); }
    runs::RunRecord read(const fs::path& file) {
        runs::RunRecord run;
        std::string why;
        // The check does not stop the test, because a method that returns a value cannot use the
        // asserting form; after a failure the caller gets a record that was not properly read.
        EXPECT_EQ(runs::decodeRun(readAll(file), run, why), runs::RunDecode::Read) << why;
        return run;
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        // As a temporary, the stream is closed before the path is returned, so the file can be
        // verified at once.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

TEST_F(VerifyRun, RecordedLevelsDriveAgainToTheSameEnd) {
    for (int level : {1, 7, 15}) {
        const fs::path file = record(level);
        ASSERT_TRUE(fs::exists(file)) << "level " << level;
        const runs::RunRecord run = read(file);
        EXPECT_EQ(run.header.outcome.result, runs::kCompleted) << "level " << level;
        const Result r = verify(file);
        EXPECT_EQ(r.exitCode, 0) << "level " << level << "\n" << r.out << r.err;
        // The finish frame printed must be the one in the file, which ties the report to this
        // recording as well as to the exit code.
        EXPECT_NE(r.out.find("finish frame  " + std::to_string(run.header.outcome.finishFrame)), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("match: the re-drive ends as the run file says"), std::string::npos) << r.out;
        // The next level starts with no saved preferences and no earlier run files.
        fs::remove_all(dir / "prefs");
    }
}

TEST_F(VerifyRun, AHandEditedRunIsCaughtByItsChecksumOrByTheReDrive) {
    const fs::path file = record(1);
    const std::string bytes = readAll(file);
    runs::RunRecord run = read(file);
    // The edits below touch frame 400, so the run must be longer than that; the wide margin leaves
    // plenty of driving after the edit for it to show in the end.
    ASSERT_GT(run.frames(), 1000u);
    // Counts back from the end over the checksum, poses, actions, frame lengths and inputs, using
    // the run's own numbers of each.
    const std::size_t inputsAt = bytes.size() - 4 - run.poses.size() * 32 - run.actions.size() * 6 -
                                 run.frameLengths.size() * 12 - run.frames() * 7;

    std::string oneByte = bytes;
    // Frame 400 starts 2800 bytes into the inputs, and this changes its second byte. The checksum
    // stays the old one, so the file is refused with 2 before any comparison.
    oneByte[inputsAt + 400 * 7 + 1] ^= 0x10;
    const Result changed = verify(write("one-byte.run", oneByte));
    EXPECT_EQ(changed.exitCode, 2);
    EXPECT_NE(changed.err.find("checksum does not match"), std::string::npos) << changed.err;

    // Edited by someone who knows the format and writes a fresh checksum.
    runs::RunRecord input = run;
    // Moves the throttle of one frame by 4096 of its 16-bit steps. The file decodes cleanly, so
    // only driving it again can show that the stored outcome does not belong to these inputs.
    input.inputs[400].throttle = static_cast<std::uint16_t>(input.inputs[400].throttle ^ 0x1000);
    const Result redriven = verify(write("input.run", runs::encodeRun(input)));
    EXPECT_EQ(redriven.exitCode, 8) << redriven.out;
    EXPECT_NE(redriven.out.find("mismatch"), std::string::npos);

    runs::RunRecord outcome = run;
    // Here the inputs stay true and the claimed result is altered. The raised rating must not pass
    // 1, or decoding would refuse the file with 2 and the re-drive would not be tested.
    outcome.header.outcome.rating += 0.05f;
    const Result rated = verify(write("rating.run", runs::encodeRun(outcome)));
    EXPECT_EQ(rated.exitCode, 8) << rated.out;
    EXPECT_NE(rated.out.find("rating"), std::string::npos);

    runs::RunRecord older = run;
    // A well-formed file from another version counts as refused, 2, rather than as a mismatch, 8.
    older.header.version = "0.0.1";
    const Result stale = verify(write("older.run", runs::encodeRun(older)));
    EXPECT_EQ(stale.exitCode, 2);
    EXPECT_NE(stale.err.find("version 0.0.1"), std::string::npos) << stale.err;

    EXPECT_EQ(verify(dir / "none.run").exitCode, 2);
}

TEST_F(VerifyRun, ThePlayersActionsComeBackAtTheFrameAndStageTheyCameIn) {
    // A pause tapped and resumed (the input stage), one asked by a script's line (between
    // frames), and the reset key (read in the rescue's update).
    const fs::path file = record(3,
                                 "at 1 autopilot on\n"
                                 "at 4 press Canvas/GamePlayUI/PauseButton\n"
                                 "at 5 press Canvas/Pause/Resume\n"
                                 "at 8 call GameManager pause\n"
                                 "at 8.5 call GameManager unpause\n"
                                 "at 11 key r down\n"
                                 "at 11.2 key r up\n");
    ASSERT_TRUE(fs::exists(file));
    const runs::RunRecord run = read(file);
    // Frame numbers are left out of this comparison, since it is about the order and stage of the
    // actions; the re-drive below depends on the frames.
    std::vector<std::pair<runs::Action, runs::Stage>> kinds;
    for (const runs::RunAction& a : run.actions) kinds.emplace_back(a.action, a.stage);
    // Letting go of the reset key adds no action, so pressing and releasing it gives a single
    // entry. The ignition comes first although none of the driving lines asks for it.
    const std::vector<std::pair<runs::Action, runs::Stage>> expected = {
        {runs::Action::Ignition, runs::Stage::Between}, {runs::Action::Pause, runs::Stage::Input},
        {runs::Action::Resume, runs::Stage::Input},     {runs::Action::Pause, runs::Stage::Between},
        {runs::Action::Resume, runs::Stage::Between},   {runs::Action::ResetKey, runs::Stage::Update}};
    EXPECT_EQ(kinds, expected);
    const Result r = verify(file);
    // A pause put back at a different point would shift the rest of the drive, so a matching end
    // also covers where the actions are applied.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace
