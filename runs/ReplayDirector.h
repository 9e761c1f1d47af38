#pragma once
// Directs the re-drive of a recorded run in the gameplay scene. The run's own inputs
// drive the player's car (a ReplayDriver from the scene's first frame) while the
// timeline does the run's actions where they came; nothing the player does then changes
// the run. Watched in a window, it lays an overlay over the display (REPLAY and a SKIP
// button, both keys of the device's back and the default key) and cuts between the
// chase camera, the orbit and the low camera, low through slow motion; once the re-drive
// ends its panel shows, or SKIP shows it at once. REPLAY on the end panels asks for the
// last run again.
#include <memory>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/orbit_behaviour.h"
#include "platform/vehicle/replay_driver.h"
#include "platform/vehicle/smooth_follow.h"
#include "platform/vehicle/vehicle_controller.h"

class ReplayDirector : public platform::Component {
    STUNT_COMPONENT(ReplayDirector)
public:
    static void describe(platform::ClassBuilder<ReplayDirector>& c);

    enum class Shot { Chase, Orbit, Low };
    // The cuts of a replay, in seconds of the replay from its start, over and over.
    struct Cut {
        double until;
        Shot shot;
    };
    static constexpr Cut kCuts[] = {{6, Shot::Chase}, {9.5, Shot::Orbit}, {15, Shot::Chase}, {18.5, Shot::Low}};
    // A re-drive that has not ended this long after its run did will not.
    static constexpr double kOvertimeSeconds = 10;

    platform::Handle<platform::SceneObject> overlay;
    platform::Handle<platform::ChaseCamera> chase;
    platform::Handle<platform::OrbitBehaviour> orbit;
    platform::Handle<platform::SmoothFollow> low;
    // The REPLAY buttons, shown only while there is a run to watch.
    std::vector<platform::Handle<platform::SceneObject>> replayButtons;
    // The panels a run ends on; the re-drive is over once one shows.
    std::vector<platform::Handle<platform::SceneObject>> endPanels;

    // The shot `seconds` into a replay, slow motion aside.
    static Shot shotAt(double seconds);

    // Whether this scene re-drives a run.
    bool directing() const { return driver_ != nullptr; }
    bool ended() const { return ended_; }
    Shot shot() const { return shot_; }

    // REPLAY: watch the last run (or the one just watched) again.
    void watch();
    // SKIP: the run's end panel at once.
    void skip();

    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    void cutTo(Shot shot);
    void end(const char* how);

    platform::Handle<platform::VehicleController> car_;
    std::unique_ptr<platform::ReplayDriver> driver_;
    double startedAt_ = 0;
    bool ended_ = false;
    Shot shot_ = Shot::Chase;
};
