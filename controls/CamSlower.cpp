/*
 * Turns trigger events into a slow-motion flag, which a step after each frame reads to ease the
 * clock down. Entering sets the flag and swaps the cameras; ending clears it and restores time in
 * one step.
 */
#include "controls/CamSlower.h"

#include "controls/slow_motion.h"
#include "platform/core/field_codec.h"

void CamSlower::describe(platform::ClassBuilder<CamSlower>& c) {
    c.field("SMCam", &CamSlower::SMCam).field("chaseCam", &CamSlower::chaseCam).field("vehicle", &CamSlower::vehicle);
}

void CamSlower::onFirstFrame() { slowmo::takePlayerCar(engine(), vehicle); }

void CamSlower::onTriggerEnter(platform::Collider& other) {
    // Exactly 70 does not count, and speed is tested only on entry: a car entering at 50 and then
    // accelerating inside starts nothing.
    if (!slowmo::isCar(other) || !(slowmo::speedOf(vehicle) > kTriggerSpeed)) return;
    stunt = true;
    slowmo::showSlowMotionView(SMCam, chaseCam, true);
}

void CamSlower::endSlowMotion() {
    stunt = false;
    slowmo::showSlowMotionView(SMCam, chaseCam, false);
    engine().clock().setTimeScale(1);
}

void CamSlower::onTriggerStay(platform::Collider& other) {
    // A car crawling through gets full speed back at once, though it is still inside.
    if (slowmo::isCar(other) && slowmo::speedOf(vehicle) < kCancelSpeed) endSlowMotion();
}

void CamSlower::onTriggerLeave(platform::Collider& other) {
    if (slowmo::isCar(other)) endSlowMotion();
}

void CamSlower::onAfterFrame() {
    if (!stunt) return;
    platform::GameClock& clock = engine().clock();
    // Moves a fraction of the remaining way: with deltaTime 0.02 the factor is 0.04, so 1 becomes
    // 0.968.
    clock.setTimeScale(slowmo::lerp(clock.timeScale(), kSlowScale, kEaseRate * clock.deltaTime()));
}
