#pragma once
// The player's runs, one service a run: the best run of each level, kept as
// ghosts/levelN.run in the preference folder (in memory only when the run has no
// folder), the last run driven, for REPLAY, and the run the next gameplay scene re-drives
// instead of being played (REPLAY, `play --replay`, `verify-run`).
#include <cstdint>
#include <filesystem>
#include <map>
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

// The folder of the best runs, inside the preference folder.
inline constexpr const char* kGhostFolder = "ghosts";
// "ghosts/level7.run" for level 7.
std::filesystem::path bestRunPath(const std::filesystem::path& prefsDir, int level);

// What a car drives on: every figure of its data, in order.
std::uint64_t carDigest(const platform::CarData& data);

class RunArchive {
public:
    // A run with no preference folder: best runs live as long as the run.
    RunArchive() = default;
    RunArchive(std::filesystem::path prefsDir, std::filesystem::path contentDir);

    // What runs are driven on here: the courses (the gameplay scene) and the cars, and
    // this program's version.
    std::uint64_t contentDigest(const platform::Log& log);
    static std::string_view version();

    // The best run of `level`, or null. A file that is damaged, of another level, or
    // driven on other content or by another version is set aside (renamed beside
    // itself) with one warning, and never read as a ghost.
    const RunRecord* best(int level, const platform::Log& log);
    // A completed run of its level. It becomes the best when it rates higher than the
    // best so far (a tie keeps the earlier run) and is written to its file; true when it
    // became the best.
    bool offer(const RunRecord& run, const platform::Log& log);

    // The last run driven to its end, for REPLAY.
    const RunRecord* last() const { return last_ ? &*last_ : nullptr; }
    void setLast(RunRecord run) { last_ = std::move(run); }

    // The next scene to be made active re-drives `run`; `checking` says that nobody
    // watches (verify-run), so nothing is shown for it. `fresh` says the engine has run
    // nothing else, so its clock may be put where the run's began (then the re-drive
    // rounds its sums of time as the run did).
    void requestReplay(RunRecord run, bool checking = false, bool fresh = false);
    // The run the active scene re-drives, or null when it is played.
    const RunRecord* replay() const { return replay_ ? &*replay_ : nullptr; }
    bool checking() const { return checking_; }
    bool fresh() const { return fresh_; }
    // A scene became active: a requested re-drive begins, an earlier one is over.
    void sceneActivated();
    // How the re-drive of the active scene ended, once it has.
    const std::optional<RunOutcome>& replayOutcome() const { return replayOutcome_; }
    void setReplayOutcome(const RunOutcome& outcome) { replayOutcome_ = outcome; }

private:
    void setAside(const std::filesystem::path& file, const std::string& why, bool damaged,
                  const platform::Log& log) const;

    std::filesystem::path prefsDir_;
    std::filesystem::path contentDir_;
    std::optional<std::uint64_t> digest_;
    std::map<int, std::optional<RunRecord>> best_;  // looked at once a level
    std::optional<RunRecord> last_;
    std::optional<RunRecord> pending_;
    bool pendingChecking_ = false;
    bool pendingFresh_ = false;
    bool fresh_ = false;
    std::optional<RunRecord> replay_;
    bool checking_ = false;
    std::optional<RunOutcome> replayOutcome_;
};

// The archive of the engine's run.
RunArchive& archiveOf(platform::Engine& engine);

}  // namespace runs
