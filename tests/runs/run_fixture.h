#pragma once
// Missions of the real gameplay scene driven in a test's own runtime: the ignition at
// half a second, the autopilot from a chosen moment, until the mission ends.
#include "mission/GameManager.h"
#include "mission/Timer.h"
#include "platform/vehicle/autopilot.h"
#include "state/keys.h"
#include "tests/support/test_runtime.h"

namespace test {

// Loads level `level` of the gameplay scene with the tutorial done; its first frame is
// the next one.
inline void startLevel(TestRuntime& rt, int level) {
    rt.prefs().setInt(state::kCurrentLevel, level);
    rt.prefs().setInt(state::kTutorial, 1);
    rt.engine().scenes().loadNow("_GamePlay");
}

// Runs frames of 1/60 s, `each` after every one, the ignition at frame 30 and the
// autopilot from frame `autopilotAt`, until the mission ends or `frames` have passed.
template <class Each>
void driveLevel(TestRuntime& rt, int autopilotAt, int frames, Each each) {
    for (int frame = 0; frame < frames && !GameManager::mc && !GameManager::mf; ++frame) {
        if (frame == 30) GameManager::instance->StartEngine();
        if (frame == autopilotAt) rt.engine().createObject("Autopilot").addComponent<platform::Autopilot>();
        rt.frames(1);
        each(frame);
    }
}

}  // namespace test
