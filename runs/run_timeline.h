#pragma once
// Where in its frames a run is. A run begins with the first frame of the scene it is
// driven in; this system counts the run's frames, knows which stage of a frame is
// running (the input stage, the update, or between two frames), keeps the clock as each
// frame ended, hears the player's actions for the run being recorded, and during a
// re-drive does each recorded action at the frame and stage it came in.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/system.h"
#include "runs/run_file.h"

namespace platform {
class Engine;
}

namespace runs {

// Hears the actions of the run it records.
class ActionListener {
public:
    virtual ~ActionListener() = default;
    virtual void heard(const RunAction& action) = 0;
};

class RunTimeline final : public platform::System {
public:
    explicit RunTimeline(platform::Engine& engine) : engine_(engine) {}

    // The run's frame now running (or, between frames, the one just done), from 0.
    std::uint32_t frame() const;
    // The clock's frame count at the run's first frame.
    std::uint64_t firstFrame() const { return firstFrame_; }
    Stage stage() const { return stage_; }
    // The clock as the last frame ended: where the next frame's time starts from.
    double endTime() const { return endTime_; }
    double endUnscaledTime() const { return endUnscaledTime_; }
    float endTimeScale() const { return endTimeScale_; }

    void listen(ActionListener* listener) { listener_ = listener; }
    void stopListening(const ActionListener* listener) {
        if (listener_ == listener) listener_ = nullptr;
    }

    // The player did `action` now.
    static void tell(platform::Engine& engine, Action action);
    // During a re-drive: whether the run had `action` at this frame and stage.
    static bool due(platform::Engine& engine, Action action);
    // During a re-drive, between two frames: how long the next frame must last to be the
    // run's (none past the run's last frame, or when nothing is re-driven). A window
    // ticks its frames so, not by its own clock.
    static std::optional<double> nextFrameSeconds(platform::Engine& engine);

    void onSceneActivated(platform::Engine&) override;
    void onInput(platform::Engine&) override;
    void onPhysics(platform::Engine&, int) override;
    void onFrameDone(platform::Engine&) override;

private:
    void perform(Stage stage);

    platform::Engine& engine_;
    std::uint64_t firstFrame_ = 0;
    Stage stage_ = Stage::Between;
    double endTime_ = 0, endUnscaledTime_ = 0;
    float endTimeScale_ = 1;
    ActionListener* listener_ = nullptr;
    std::vector<RunAction> replayed_;  // the re-drive's actions still to come
    std::size_t next_ = 0;
};

}  // namespace runs
