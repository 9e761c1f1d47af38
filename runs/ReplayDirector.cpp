/*
 * Hands a recorded run's inputs to the player's car in the first frame, then looks each frame for
 * the end and picks the camera. The later steps go by driver_, which stays null when there is no
 * run to replay, no timeline or no car. A re-drive finishes through an end panel seen in onFrame
 * or through skip; both call end, which sets ended_ so that it happens once. watch queues a run in
 * the archive and reloads the scene to start over.
 */
#include "runs/ReplayDirector.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "frontend/UiSound.h"
#include "mission/GameManager.h"
#include "mission/carselector.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "runs/run_archive.h"
#include "runs/run_timeline.h"

void ReplayDirector::describe(platform::ClassBuilder<ReplayDirector>& c) {
    // Before the player's controls would take the car in the scene's first frame.
    c.order(-40)
        .field("overlay", &ReplayDirector::overlay)
        .field("chase", &ReplayDirector::chase)
        .field("orbit", &ReplayDirector::orbit)
        .field("low", &ReplayDirector::low)
        .field("replayButtons", &ReplayDirector::replayButtons)
        .field("endPanels", &ReplayDirector::endPanels)
        .handler("watch", &ReplayDirector::watch)
        .handler("skip", &ReplayDirector::skip);
}

// The cuts repeat every 18.5 seconds, the until of the last one: 20 s falls 1.5 s into the second
// round and gives Chase, 8 s gives Orbit. The loop takes the first cut that ends later, so kCuts
// must stay in rising order of until.
ReplayDirector::Shot ReplayDirector::shotAt(double seconds) {
    const double period = std::end(kCuts)[-1].until;
    const double into = std::fmod(std::max(0.0, seconds), period);
    for (const Cut& cut : kCuts)
        if (into < cut.until) return cut.shot;
    return Shot::Chase;
}

void ReplayDirector::onFirstFrame() {
    if (platform::SceneObject* o = overlay.get()) o->setActive(false);
    runs::RunArchive& archive = runs::archiveOf(engine());
    const runs::RunRecord* run = archive.replay();
    auto* timeline = engine().system<runs::RunTimeline>();
    if (!run || !timeline) return;
    platform::VehicleController* car = nullptr;
    if (carselector::instance && carselector::instance->playerCar)
        car = carselector::instance->playerCar->getComponent<platform::VehicleController>();
    if (!car) return;
    // Another car is only warned about; the inputs are still replayed on the car the scene has.
    if (car->carIndex != run->header.car)
        engine().log().warn("the run was driven with car {} ({}); this scene has car {}", run->header.car,
                            run->header.carName, car->carIndex);
    driver_ = std::make_unique<platform::ReplayDriver>(engine().clock(), timeline->firstFrame(), run->inputs);
    car->setDriver(driver_.get());
    car_ = car->handleAs<platform::VehicleController>();
    startedAt_ = engine().clock().unscaledTime();
    engine().trace().emit("replay", {{"action", "start"}, {"level", run->header.level}, {"frames", run->frames()}});
    // Nobody watches a check.
    if (archive.checking()) return;
    if (platform::SceneObject* o = overlay.get()) o->setActive(true);
    cutTo(Shot::Chase);
}

void ReplayDirector::onFrame() {
    runs::RunArchive& archive = runs::archiveOf(engine());
    // REPLAY is offered once there is a run to watch.
    const bool watchable = archive.replay() || archive.last();
    for (const auto& button : replayButtons)
        if (platform::SceneObject* b = button.get(); b && b->activeSelf() != watchable) b->setActive(watchable);
    // The buttons come before this return because they are wanted in ordinary runs too, where
    // there is no driver.
    if (!directing() || ended_) return;
    for (const auto& panel : endPanels)
        if (const platform::SceneObject* p = panel.get(); p && p->activeInHierarchy()) return end("end");
    const runs::RunRecord* run = archive.replay();
    const double seconds = engine().clock().unscaledTime() - startedAt_;
    // Both sides are in unscaled time, so slow motion does not stretch the wait: 1800 frames at 60
    // a second make 30 s, and the skip comes after 40 s.
    if (run && seconds > static_cast<double>(run->frames()) / run->header.framesPerSecond + kOvertimeSeconds)
        return skip();
    if (archive.checking()) return;
    // Slow motion is shot low, as the game shoots it.
    const float scale = engine().clock().timeScale();
    // A scale of 0 is a stopped clock, not slow motion, and keeps to the timed cuts; 0.5 gives
    // Low.
    cutTo(scale > 0 && scale < 0.999f ? Shot::Low : shotAt(seconds));
}

void ReplayDirector::cutTo(Shot shot) {
    shot_ = shot;
    auto set = [](platform::Component* c, bool on) {
        if (c && c->enabled() != on) c->setEnabled(on);
    };
    set(chase.get(), shot == Shot::Chase);
    set(orbit.get(), shot == Shot::Orbit);
    set(low.get(), shot == Shot::Low);
}

void ReplayDirector::end(const char* how) {
    ended_ = true;
    if (platform::SceneObject* o = overlay.get()) o->setActive(false);
    cutTo(Shot::Chase);
    engine().trace().emit("replay", {{"action", how}});
}

void ReplayDirector::skip() {
    playUiSound(*this, "click");
    const runs::RunRecord* run = runs::archiveOf(engine()).replay();
    // The click has sounded by now, even when there is nothing to skip. With ended_ set, a second
    // skip leaves the clock and the panel alone.
    if (!directing() || ended_ || !run) return;
    // The run stops where it is; its panel shows how it ended.
    engine().clock().setTimeScale(0);
    if (GameManager::instance) GameManager::instance->showRecordedEnd(run->header.outcome);
    end("skip");
}

void ReplayDirector::watch() {
    playUiSound(*this, "click");
    runs::RunArchive& archive = runs::archiveOf(engine());
    const runs::RunRecord* run = archive.replay() ? archive.replay() : archive.last();
    if (!run) return;
    // The run is copied, as the pointer leads into the archive, whose current replay is replaced
    // when the next scene is activated.
    archive.requestReplay(*run);
    // skip leaves the time scale at 0.
    engine().clock().setTimeScale(1);
    engine().scenes().load(engine().activeScene().name());
}

void ReplayDirector::onDestroyed() {
    // The car was given a bare pointer to a driver this component owns, so it must let go before
    // driver_ is destroyed.
    if (platform::VehicleController* car = car_.get(); car && driver_) car->releaseDriver(*driver_);
}
