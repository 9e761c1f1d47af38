/*
 * Each frame, works out how far the player's car is ahead of the ghost or behind it, in seconds,
 * and writes the figure to a label. onFirstFrame looks up the car and the timer once; onAfterFrame
 * reads them through handles and hides the display while one of them, the ghost or a matching time
 * is lacking.
 */
#include "runs/GhostGap.h"

#include <fmt/format.h>

#include <cmath>

#include "mission/GameManager.h"
#include "mission/Timer.h"
#include "mission/carselector.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "runs/GhostCar.h"

void GhostGap::describe(platform::ClassBuilder<GhostGap>& c) {
    // After the ghost has moved for the frame.
    c.order(11).field("ghost", &GhostGap::ghost).field("label", &GhostGap::label).field("display", &GhostGap::display);
}

void GhostGap::onFirstFrame() {
    if (carselector::instance && carselector::instance->playerCar)
        if (auto* car = carselector::instance->playerCar->getComponent<platform::VehicleController>())
            car_ = car->handleAs<platform::VehicleController>();
    if (GameManager::instance && GameManager::instance->tm) timer_ = GameManager::instance->tm;
    show(false);
}

void GhostGap::show(bool shown) {
    if (platform::SceneObject* o = display.get(); o && o->activeSelf() != shown) o->setActive(shown);
}

void GhostGap::onAfterFrame() {
    const GhostCar* g = ghost.get();
    const platform::VehicleController* car = car_.get();
    const Timer* timer = timer_.get();
    if (!g || !g->ghost() || !car || !timer || !timer->enabled()) return show(false);
    // Across the line the figure stands as it was there.
    if (!car->canControl) return;
    const std::optional<float> then = g->secondsAt(car->transform().position().z);
    if (!then) return show(false);
    gap_ = timer->elapsed - *then;
    if (platform::TextLabel* text = label.get()) {
        // Signed as it reads in tenths: a hair ahead is not "-0.0".
        const float tenths = std::round(gap_ * 10) / 10;
        // A gap of -0.04 rounds to minus zero, which is not below 0, so it reads "+0.0 s" in
        // kBehind; -0.06 reads "-0.1 s" in kAhead. The sign is written apart, hence the abs.
        text->setText(fmt::format("{}{:.1f} s", tenths < 0 ? "-" : "+", std::abs(tenths)));
        text->setColor(tenths < 0 ? kAhead : kBehind);
    }
    show(true);
}
