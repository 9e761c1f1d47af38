#pragma once
// The player's runs, one service a run: the last run driven, for REPLAY, and the run the
// next gameplay scene re-drives instead of being played.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runs/run_file.h"

namespace platform {
class Engine;
class Log;
struct CarData;
}  // namespace platform

namespace runs {

// What a car drives on: every figure of its data, in order.
std::uint64_t carDigest(const platform::CarData& data);

class RunArchive {
public:
    RunArchive() = default;
    RunArchive(std::filesystem::path prefsDir, std::filesystem::path contentDir);

    // What runs are driven on here: the courses (the gameplay scene) and the cars, and
    // this program's version.
    std::uint64_t contentDigest(const platform::Log& log);
    static std::string_view version();

    // The last run driven to its end, for REPLAY.
    const RunRecord* last() const { return last_ ? &*last_ : nullptr; }
    void setLast(RunRecord run) { last_ = std::move(run); }

    // The next scene to be made active re-drives `run`; `checking` says that nobody
    // watches (verify-run), so nothing is shown or heard for it.
    void requestReplay(RunRecord run, bool checking = false);
    // The run the active scene re-drives, or null when it is played.
    const RunRecord* replay() const { return replay_ ? &*replay_ : nullptr; }
    bool checking() const { return checking_; }
    // A scene became active: a requested re-drive begins, an earlier one is over.
    void sceneActivated();
    // How the re-drive of the active scene ended, once it has.
    const std::optional<RunOutcome>& replayOutcome() const { return replayOutcome_; }
    void setReplayOutcome(const RunOutcome& outcome) { replayOutcome_ = outcome; }

private:
    std::filesystem::path prefsDir_;
    std::filesystem::path contentDir_;
    std::optional<std::uint64_t> digest_;
    std::optional<RunRecord> last_;
    std::optional<RunRecord> pending_;
    bool pendingChecking_ = false;
    std::optional<RunRecord> replay_;
    bool checking_ = false;
    std::optional<RunOutcome> replayOutcome_;
};

// The archive of the engine's run.
RunArchive& archiveOf(platform::Engine& engine);

}  // namespace runs
