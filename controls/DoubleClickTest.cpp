/*
 * Recognises a double tap with cooperating routines and runs a nitro boost from it. Each tap
 * starts a routine: the first waits and times the window, the second only clears a shared flag and
 * ends, and the waiting one then starts the boost. From there onFrame raises the boost level, and
 * lets it fall again once a lifted finger or a low reserve has stopped the boost.
 */
#include "controls/DoubleClickTest.h"

#include <algorithm>

#include "mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/effects/particle_emitter.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/vehicle_settings.h"
#include "services/GameAnalytics.h"
#include "state/keys.h"

void DoubleClickTest::describe(platform::ClassBuilder<DoubleClickTest>& c) {
    // With the on-screen controls, before the input feeder reads the level.
    c.order(-15)
        .field("singleTapMove", &DoubleClickTest::singleTapMove)
        .field("doubleTapMove", &DoubleClickTest::doubleTapMove)
        .field("boostrace", &DoubleClickTest::boostrace)
        .field("race", &DoubleClickTest::race)
        .field("boost", &DoubleClickTest::boost)
        .field("glow", &DoubleClickTest::glow)
        .field("vehicleButtons", &DoubleClickTest::vehicleButtons)
        .field("BoostBar", &DoubleClickTest::BoostBar)
        .field("mb", &DoubleClickTest::mb)
        .handler("startClick", &DoubleClickTest::startClick);
}

void DoubleClickTest::onFirstFrame() {
    if (platform::VehicleController* car = platform::findPlayerVehicle(engine()))
        vehicle = car->handleAs<platform::VehicleController>();
    if (platform::SceneObject* effect = engine().findWithTag("effect")) {
        Effect = effect->handle();
        effect->setActive(false);
        // From now on the flame burns whenever the object is shown.
        if (auto* particles = effect->getComponent<platform::ParticleEmitter>()) {
            particles->playOnEnable = true;
            particles->setEnabled(true);
        }
    }
}

void DoubleClickTest::startClick() { startRoutine(ClickEvent()); }

platform::Routine DoubleClickTest::ClickEvent() {
    if (clickedOnce || count >= doubleClickTimeLimit) {
        // The second tap of a pair: the waiting routine sees the flag cleared.
        clickedOnce = false;
        co_return;
    }
    clickedOnce = true;
    co_await platform::endOfFrame();
    for (;;) {
        // Checked before the flag, so a second tap seen after the limit is too late. At 0.1 s a
        // frame, count goes 0.1, 0.2, 0.3, 0.4 and the fifth pass gives up.
        if (count >= doubleClickTimeLimit) {
            // A single tap does nothing.
            count = 0;
            clickedOnce = false;
            co_return;
        }
        if (!clickedOnce) break;
        // Scaled time: while the clock is frozen the window stays open.
        count += engine().clock().deltaTime();
        co_await platform::nextFrame();
    }
    doubleTap();
    count = 0;
    clickedOnce = false;
}

void DoubleClickTest::doubleTap() {
    // A reserve of exactly 8 cannot start a boost, yet one already running goes on at 8, since
    // onFrame stops it only below that.
    if (!vehicle || vehicle->NoS <= kReserveThreshold) return;
    if (boostrace) boostrace->setNormalPicture(boost);
    pressing = true;
    if (boostrace) boostrace->setPressedPicture(boost);
    if (Effect) Effect->setActive(true);
    if (mb) mb->setEnabled(true);

    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    // Zero, also the default when nothing is stored, means the tutorial is still open; storing 1
    // keeps later boosts from reaching the steps below.
    if (prefs.getInt(state::kTutorial, 0) != 0) return;
    prefs.setInt(state::kTutorial, 1);
    engine().clock().setTimeScale(1);
    if (GameManager::instance && GameManager::instance->NosTutorial)
        GameManager::instance->NosTutorial->setActive(false);
    if (GameAnalytics::instance) {
        GameAnalytics::instance->TutorialStepsEvent(1);
        GameAnalytics::instance->TutorialCompleteEvent();
    }
}

// The boost level is left alone here, so it sinks over the next frames in onFrame instead of
// dropping at once.
void DoubleClickTest::stopBoost() {
    pressing = false;
    if (boostrace) {
        boostrace->setNormalPicture(race);
        boostrace->setPressedPicture(glow);
    }
    if (Effect) Effect->setActive(false);
    if (mb) mb->setEnabled(false);
}

void DoubleClickTest::onPointerUp(const platform::PointerEvent&) {
    // Lifting the finger after the first tap lands here too, with no boost running, and must
    // change nothing.
    if (pressing) stopBoost();
}

void DoubleClickTest::onFrame() {
    const platform::VehicleSettings& settings = engine().services().get<platform::VehicleSettings>();
    const float dt = engine().clock().deltaTime();
    // Without a car the reserve counts as zero, which empties the bar and stops a running boost.
    const float reserve = vehicle ? vehicle->NoS : 0.0f;
    if (pressing) {
        input += dt * settings.UIButtonSensitivity;
        if (reserve < kReserveThreshold) stopBoost();
    } else {
        input -= dt * settings.UIButtonGravity;
    }
    // Keeps idle frames from pushing the level below 0 and long boosts from passing 1.
    input = std::clamp(input, 0.0f, 1.0f);
    // A reserve of 50 fills half the bar.
    if (BoostBar) BoostBar->setFillAmount(reserve / kReserveScale);
}

void DoubleClickTest::onDisabled() {
    // Cleared at once, so no boost level is left standing for boostLevel to report while the
    // component is off.
    input = 0;
    pressing = false;
}
