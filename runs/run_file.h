#pragma once
// A recorded run of a level, as a run file holds it (docs/run-files.md): what it was
// driven on (the level, the car and its data, the frame rate and the physics step, the
// content and the program), how it ended, and what the player did, frame by frame: the
// driving inputs the car took, quantised, the few actions that change a run besides
// driving (the ignition, a pause, a reset), and the car's pose about 30 times a second
// for a ghost to follow. Small, versioned and checked: a changed byte anywhere is found.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/vehicle/quantised_inputs.h"

namespace runs {

// Where in its frame an action came, so that a re-drive does it at the same point: in
// the frame's input stage (a button, a key that presses one), in its update (a key a
// component reads), or between this frame and the next (a script's line).
enum class Stage : std::uint8_t { Input = 0, Update = 1, Between = 2 };
inline constexpr int kStages = 3;

// What the player did, besides driving, that changes how a run goes.
enum class Action : std::uint8_t {
    Ignition = 0,  // START: the engine, the countdown
    Pause = 1,
    Resume = 2,
    Reset = 3,     // the RESET prompt's button
    ResetKey = 4,  // the reset key, read in the rescue's own update
};
inline constexpr int kActions = 5;

struct RunAction {
    std::uint32_t frame = 0;  // of the run, from 0
    Stage stage = Stage::Input;
    Action action = Action::Ignition;
    bool operator==(const RunAction&) const = default;
};

// Every frame from `frame` on lasted `seconds` of unscaled time, until the next change.
struct FrameLength {
    std::uint32_t frame = 0;
    double seconds = 0;
    bool operator==(const FrameLength&) const = default;
};

// Where the car was `seconds` into the countdown.
struct Pose {
    float seconds = 0;
    platform::Vec3 position{0, 0, 0};
    platform::Quat rotation{1, 0, 0, 0};
    bool operator==(const Pose&) const = default;
};

inline constexpr std::string_view kCompleted = "completed", kFailed = "failed";

struct RunOutcome {
    std::string result;             // kCompleted or kFailed
    std::string reason;             // a failure's, as its panel says it (TIME OVER, WRECKED, TOO SLOW)
    std::uint32_t finishFrame = 0;  // the frame of the run in which the mission ended
    float rating = 0;               // a completion's, 0..1; 0 for a failure
    float health = 0;               // the health bar then, 0..1
    float timeLeft = 0;             // the countdown's bar then, 0..1
    float lineSeconds = 0;          // countdown seconds from the start to the finish line (or to the end)
    bool operator==(const RunOutcome&) const = default;
};

struct RunHeader {
    int level = 0;
    int car = 0;  // its place in the garage
    std::string carName;
    std::uint64_t carDigest = 0;  // of the car's driving data
    double framesPerSecond = 0;   // the frame rate the run was driven at (the mean, when frames varied)
    double stepSeconds = 0;       // the physics step
    // The clock as the run's first frame began, before that frame's time was added.
    double startTime = 0, startUnscaledTime = 0;
    float startTimeScale = 1;
    std::uint64_t contentDigest = 0;  // of the courses and the cars the run was driven on
    std::string version;              // of the program that drove it
    RunOutcome outcome;
};

struct RunRecord {
    RunHeader header;
    std::vector<platform::QuantisedInputs> inputs;  // one for each frame of the run
    std::vector<FrameLength> frameLengths;          // the first at frame 0
    std::vector<RunAction> actions;                 // in the order they came
    std::vector<Pose> poses;                        // in the order of their seconds

    std::uint32_t frames() const { return static_cast<std::uint32_t>(inputs.size()); }
    // How long frame `frame` of the run lasted.
    double frameSeconds(std::uint32_t frame) const;
};

// Poses a second of countdown time: enough for a ghost that moves smoothly between them.
inline constexpr double kPosesPerSecond = 30;
inline constexpr std::uint16_t kFormat = 1;

std::string encodeRun(const RunRecord& run);
// The length of encodeRun(run), worked out without writing it.
std::size_t encodedSize(const RunRecord& run);

enum class RunDecode {
    Read,
    Damaged,      // not a run file, cut short, or changed since it was written: `why` says where
    NewerFormat,  // written by a later program
};
// `bytes` as encodeRun wrote them; anything else is refused with `why`.
RunDecode decodeRun(std::string_view bytes, RunRecord& run, std::string& why);

// Why `header` was not driven on this content by this program (empty when it was): a
// run re-drives to its outcome only on the same courses, cars and physics.
std::string staleness(const RunHeader& header, std::uint64_t contentDigest, std::string_view version);

}  // namespace runs
