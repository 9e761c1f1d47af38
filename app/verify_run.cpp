/*
 * Replays a recorded run in a new runtime and compares its ending with the one stored in the file.
 * verifyRun first has readRunFile accept the file; redrive then sets up the runtime through
 * prepareReplay, loads the gameplay scene and ticks the engine with the recorded frame lengths
 * until the archive holds an outcome. Both outcomes are printed side by side, and the exit code
 * follows the full comparison, not the printed text.
 */
#include "app/verify_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "app/exit_codes.h"
#include "app/runtime.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/text.h"
#include "runs/run_archive.h"
#include "state/keys.h"

namespace app {

namespace {

// A re-drive that has not ended this long after its run did never will.
constexpr double kOvertimeSeconds = 10;

std::string share(float v) { return fmt::format("{:.6f}", v); }

}  // namespace

// `run` may already be filled when the last check refuses it, so use it only after true.
bool readRunFile(const std::filesystem::path& file, runs::RunRecord& run, std::string& why) {
    const std::string name = platform::printableText(file.string());
    std::string bytes, problem;
    switch (platform::readFileGuarded(file, platform::FileLimits::kRun, bytes, problem)) {
        case platform::FileRead::Missing:
            why = name + ": no such file";
            return false;
        case platform::FileRead::Refused:
            why = fmt::format("{}: cannot be read: {}", name, problem);
            return false;
        case platform::FileRead::Read:
            break;
    }
    if (runs::decodeRun(bytes, run, problem) != runs::RunDecode::Read) {
        why = fmt::format("{}: not a run this program can read: {}", name, problem);
        return false;
    }
    runs::RunArchive here;
    platform::Log quiet;
    // A file that decodes is still refused when its header does not fit the content digest and
    // version found here, since the same inputs could then end otherwise.
    if (const std::string stale = runs::staleness(run.header, here.contentDigest(quiet), runs::RunArchive::version());
        !stale.empty()) {
        why = fmt::format("{}: cannot be driven again here: {}", name, stale);
        return false;
    }
    return true;
}

void prepareReplay(Runtime& runtime, const runs::RunRecord& run, bool checking) {
    platform::PrefsStore& prefs = runtime.prefs();
    const runs::RunHeader& h = run.header;
    prefs.setInt(state::kCurrentLevel, h.level);
    // Keeps what is already unlocked: a level 3 run with 7 levels open leaves 7.
    prefs.setInt(state::kUnlockedLevel, std::max(h.level, prefs.getInt(state::kUnlockedLevel, 1)));
    prefs.setInt(state::kCurrentCar, h.car);
    if (h.car > 0) prefs.setInt(state::kCarKeys[static_cast<std::size_t>(h.car)], 1);
    prefs.setInt(state::kTutorial, 1);
    // The next gameplay scene takes this request up, so redrive calls prepareReplay before it
    // loads the scene.
    runs::archiveOf(runtime.engine()).requestReplay(run, checking, true);
}

runs::RunOutcome redrive(const runs::RunRecord& run) {
    Runtime runtime{RuntimeOptions{}};
    platform::Engine& engine = runtime.engine();
    prepareReplay(runtime, run, true);
    engine.scenes().loadNow("_GamePlay");
    const runs::RunHeader& h = run.header;
    const runs::RunArchive& archive = runs::archiveOf(engine);
    // Needs a run of at least one frame; 600 frames make the last index 599.
    const std::uint32_t last = run.frames() - 1;
    // At 60 frames a second this is 600 extra ticks; a rate below 1 still gets 10.
    const auto overtime = static_cast<std::uint32_t>(kOvertimeSeconds * std::max(1.0, h.framesPerSecond));
    // Past the recording the last frame's length is repeated. With 600 frames and 600 over, at
    // most 1200 ticks are made, and the loop stops as soon as an outcome appears.
    for (std::uint32_t frame = 0; frame <= last + overtime && !archive.replayOutcome(); ++frame)
        engine.tick(run.frameSeconds(std::min(frame, last)));
    // Returned by value, since the engine goes away with `runtime` when this function ends.
    if (archive.replayOutcome()) return *archive.replayOutcome();
    runs::RunOutcome none;
    none.result = "not ended";
    return none;
}

int verifyRun(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    runs::RunRecord run;
    std::string why;
    if (!readRunFile(file, run, why)) {
        err << "stuntrun: " << why << "\n";
        return kExitUsage;
    }
    const runs::RunHeader& h = run.header;
    const runs::RunOutcome& was = h.outcome;
    const runs::RunOutcome now = redrive(run);
    out << fmt::format("{}: level {}, car {} ({}), {} frames at {:.4g} frames a second, stuntrun {}\n",
                       platform::printableText(file.string()), h.level, h.car, platform::printableText(h.carName),
                       run.frames(), h.framesPerSecond, platform::printableText(h.version));
    struct Row {
        const char* what;
        std::string recorded, redriven;
    };
    // A re-drive that never ended has no figures to show.
    const bool ended = now.result == runs::kCompleted || now.result == runs::kFailed;
    // A dash equals no figure, so each of these rows is then marked as differing.
    auto redriven = [ended](std::string figure) { return ended ? figure : std::string("-"); };
    const Row rows[] = {
        {"result", was.result + (was.reason.empty() ? "" : " (" + was.reason + ")"),
         now.result + (now.reason.empty() ? "" : " (" + now.reason + ")")},
        {"finish frame", std::to_string(was.finishFrame), redriven(std::to_string(now.finishFrame))},
        {"rating", share(was.rating), redriven(share(now.rating))},
        {"health", share(was.health), redriven(share(now.health))},
        {"time left", share(was.timeLeft), redriven(share(now.timeLeft))},
        {"to the line", fmt::format("{:.3f} s", was.lineSeconds), redriven(fmt::format("{:.3f} s", now.lineSeconds))},
    };
    out << fmt::format("{:<14}{:<22}{:<22}\n", "", "recorded", "re-driven");
    // The mark compares printed text: ratings of 0.5000001 and 0.5000002 both show 0.500000, so
    // the row stays unmarked while the verdict below is still a mismatch.
    for (const Row& r : rows)
        out << fmt::format("{:<14}{:<22}{:<22}{}\n", r.what, platform::printableText(r.recorded),
                           platform::printableText(r.redriven), r.recorded == r.redriven ? "" : "differs");
    // Every figure of the outcome, bit for bit, not only as printed.
    const bool match = now == was;
    out << (match ? "match: the re-drive ends as the run file says\n"
                  : "mismatch: the re-drive does not end as the run file says\n");
    return match ? kExitOk : kExitRunMismatch;
}

}  // namespace app
