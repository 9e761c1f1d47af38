#include "controls/SceneSlower.h"

#include "controls/slow_motion.h"
#include "platform/core/field_codec.h"

void SceneSlower::describe(platform::ClassBuilder<SceneSlower>& c) {
    c.field("vehicle", &SceneSlower::vehicle)
        .field("SMCam", &SceneSlower::SMCam)
        .field("chaseCam", &SceneSlower::chaseCam);
}

void SceneSlower::onFirstFrame() {
    // A reloaded scene starts with no shot running.
    a = false;
    slowmo::takePlayerCar(engine(), vehicle);
}

void SceneSlower::onTriggerEnter(platform::Collider& other) {
    if (!slowmo::isCar(other) || !(slowmo::speedOf(vehicle) > kTriggerSpeed) || a) return;
    slower = true;
    slowmo::showSlowMotionView(SMCam, chaseCam, true);
    a = true;
}

void SceneSlower::onTriggerLeave(platform::Collider& other) {
    // Leaving early does not end the shot.
    (void)slowmo::isCar(other);
}

void SceneSlower::onAfterFrame() {
    platform::GameClock& clock = engine().clock();
    const float dt = clock.deltaTime();
    if (slower) clock.setTimeScale(slowmo::lerp(clock.timeScale(), kSlowScale, kEaseDownRate * dt));
    // Any slow motion this deep turns every shot of the scene back up, whoever caused it.
    if (clock.timeScale() > kSlowScale && clock.timeScale() < kTurnScale) {
        slower = false;
        faster = true;
    }
    if (faster) {
        clock.setTimeScale(slowmo::lerp(clock.timeScale(), 1, kEaseUpRate * dt));
        chk = true;
    }
    // Full speed itself closes the window too: a resume, the tutorial's end or a
    // CamSlower leaving may have set it mid-shot, and the shot must still end.
    if (clock.timeScale() > kEndScale && clock.timeScale() <= 1 && chk) {
        faster = false;
        clock.setTimeScale(1);
        chk = false;
        slowmo::showSlowMotionView(SMCam, chaseCam, false);
        a = false;
    }
}
