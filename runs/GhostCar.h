#pragma once
// The ghost: in a later attempt at a level, a see-through copy of the car of the level's
// best run, with no body and no colliders, drives that run's poses in step with the
// countdown, between two poses where the time falls. It stands at the start until the
// countdown starts and rests where the run ended. The setting "ghost" (1, the default,
// shows it; 0 not) is the player's; a re-drive shows none.
#include <optional>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/prefab.h"
#include "runs/run_file.h"

class Timer;

class GhostCar : public platform::Component {
    STUNT_COMPONENT(GhostCar)
public:
    static void describe(platform::ClassBuilder<GhostCar>& c);

    // The ghost's look for each car of the garage, in the garage's order.
    std::vector<platform::Prefab> looks;

    // The ghost shown, or null.
    platform::SceneObject* ghost() const { return ghost_.get(); }
    // The best run it drives, while one is shown.
    const std::vector<runs::Pose>& poses() const { return poses_; }
    // The countdown's seconds when the run was as far along the course (+z) as `z`,
    // or none when the run never got that far.
    std::optional<float> secondsAt(float z) const;
    // Where the run was `seconds` into the countdown.
    runs::Pose poseAt(float seconds) const;

    void onFirstFrame() override;
    void onAfterFrame() override;

private:
    platform::Handle<platform::SceneObject> ghost_;
    platform::Handle<Timer> timer_;
    std::vector<runs::Pose> poses_;
    std::vector<float> reach_;  // the furthest z reached by each pose
};
