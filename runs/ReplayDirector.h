#pragma once
// Directs the re-drive of a recorded run in the gameplay scene: the run's own inputs
// drive the player's car (a ReplayDriver from the scene's first frame), while the
// timeline does the run's actions where they came. It does nothing in a scene that is
// played.
#include <memory>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/vehicle/replay_driver.h"
#include "platform/vehicle/vehicle_controller.h"

class ReplayDirector : public platform::Component {
    STUNT_COMPONENT(ReplayDirector)
public:
    static void describe(platform::ClassBuilder<ReplayDirector>& c);

    // Whether this scene re-drives a run.
    bool directing() const { return driver_ != nullptr; }

    void onFirstFrame() override;
    void onDestroyed() override;

private:
    platform::Handle<platform::VehicleController> car_;
    std::unique_ptr<platform::ReplayDriver> driver_;
};
