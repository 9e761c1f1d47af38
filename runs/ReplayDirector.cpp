#include "runs/ReplayDirector.h"

#include "mission/carselector.h"
#include "platform/core/engine.h"
#include "runs/run_archive.h"
#include "runs/run_timeline.h"

void ReplayDirector::describe(platform::ClassBuilder<ReplayDirector>& c) {
    // Before the player's controls would take the car in the scene's first frame.
    c.order(-40);
}

void ReplayDirector::onFirstFrame() {
    const runs::RunRecord* run = runs::archiveOf(engine()).replay();
    auto* timeline = engine().system<runs::RunTimeline>();
    if (!run || !timeline) return;
    platform::VehicleController* car = nullptr;
    if (carselector::instance && carselector::instance->playerCar)
        car = carselector::instance->playerCar->getComponent<platform::VehicleController>();
    if (!car) return;
    if (car->carIndex != run->header.car)
        engine().log().warn("the run was driven with car {} ({}); this scene has car {}", run->header.car,
                            run->header.carName, car->carIndex);
    driver_ = std::make_unique<platform::ReplayDriver>(engine().clock(), timeline->firstFrame(), run->inputs);
    car->setDriver(driver_.get());
    car_ = car->handleAs<platform::VehicleController>();
}

void ReplayDirector::onDestroyed() {
    if (platform::VehicleController* car = car_.get(); car && driver_) car->releaseDriver(*driver_);
}
