#pragma once
// Records the run of a mission, from the scene's first frame to the mission's end: the
// inputs the player's car takes in each frame (quantised, so that the car drives on
// exactly what is kept), the length of each frame, the player's actions (the ignition,
// pauses, resets), and the car's pose about 30 times a second of the countdown. At the
// end the run is the archive's last run, and a completion is offered as the level's
// best. A run is recorded only once the boost tutorial is done: its freeze waits on the
// player's first boost, which no re-drive could give. During a re-drive it records
// nothing and hands the re-drive's outcome to the archive instead; the car drives on
// quantised inputs either way (a rule that takes the car holds figures of its own).
#include <optional>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/vehicle/vehicle_controller.h"
#include "runs/run_file.h"
#include "runs/run_timeline.h"

class Timer;

class RunRecorder : public platform::Component, public platform::VehicleInputTap, public runs::ActionListener {
    STUNT_COMPONENT(RunRecorder)
public:
    static void describe(platform::ClassBuilder<RunRecorder>& c);

    // Off, the car still drives on quantised inputs but nothing is kept: what keeping a
    // run costs a mission is the difference (bench/).
    bool record = true;

    // Whether the mission's run is being recorded.
    bool recording() const { return recording_; }
    // The mission ended so (its frame is filled in here).
    void missionEnded(runs::RunOutcome outcome);

    // How the mission ended (recorded or not, and in a re-drive too), once it has.
    const std::optional<runs::RunOutcome>& outcome() const { return outcome_; }
    // Whether the run became the level's best.
    bool newBest() const { return newBest_; }

    void took(platform::VehicleInputs& inputs) override;
    void heard(const runs::RunAction& action) override;

    void onFirstFrame() override;
    void onAfterFrame() override;
    void onDestroyed() override;

private:
    void stop();
    void finish(runs::RunOutcome outcome);
    // Seconds of the countdown, or none before it starts.
    std::optional<float> countdown() const;

    platform::Handle<platform::VehicleController> car_;
    platform::Handle<Timer> timer_;
    runs::RunTimeline* timeline_ = nullptr;
    bool recording_ = false;
    runs::RunRecord run_;
    double nextPose_ = 0;
    std::optional<float> lineSeconds_;
    std::optional<runs::RunOutcome> outcome_;
    bool newBest_ = false;
};
