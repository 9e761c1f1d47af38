/*
 * Derives the remaining time from a stored start on the clock, so no error builds up from adding
 * frame times. onCreated picks the level's limit, then onFirstFrame stores the start; from there
 * onAfterFrame recomputes the figures, moves the bar and reports the timeout. A separate routine
 * writes the label at its own slower pace from the same minutes and seconds.
 */
#include "mission/Timer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "mission/CarRescue.h"
#include "mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

void Timer::describe(platform::ClassBuilder<Timer>& c) {
    c.field("gameTime", &Timer::gameTime)
        .field("mins", &Timer::mins)
        .field("TimeOver", &Timer::TimeOver)
        .field("Filler", &Timer::Filler)
        .field("SceneTimes", &Timer::SceneTimes)
        .check([](const Timer& timer) -> std::string {
            // Phrased as a negation so that NaN is refused as well; onAfterFrame divides by
            // gameTime.
            if (!(timer.gameTime > 0)) return "a gameTime above 0";
            for (float limit : timer.SceneTimes)
                if (!(limit > 0)) return "SceneTimes above 0";
            return "";
        });
}

std::string Timer::format(int m, int s) { return fmt::format("{:02}:{:02}", m, s); }

void Timer::onCreated() {
    _length = static_cast<int>(SceneTimes.size());
    const int level = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentLevel);
    // Levels count from 1, so level 3 takes entry 2; a level outside the table keeps the gameTime
    // field.
    if (level >= 1 && level <= _length) gameTime = SceneTimes[static_cast<std::size_t>(level - 1)];
}

void Timer::onFirstFrame() {
    t = static_cast<float>(engine().clock().time());
    // Fills minutes and seconds before the label routine is started.
    update();
    startRoutine(label());
}

platform::Routine Timer::label() {
    for (;;) {
        if (mins) mins->setText(format(minutes, seconds));
        co_await platform::seconds(kLabelRefresh);
        co_await platform::seconds(0);
    }
}

void Timer::update() {
    elapsed = static_cast<float>(engine().clock().time()) - t;
    RemainingTime = std::max(0.0f, gameTime - elapsed);
    minutes = static_cast<int>(std::floor(RemainingTime / 60));
    // With 125.5 s left, minutes is 2 and this leaves 5.
    seconds = static_cast<int>(std::floor(RemainingTime - 60.0f * static_cast<float>(minutes)));
}

void Timer::onAfterFrame() {
    update();
    const float fill = RemainingTime / gameTime;
    if (Filler) {
        Filler->setFillAmount(fill);
        if (fill < kRedBelow) Filler->setColor({1, 0, 0, 1});
    }
    // The max in update yields exactly 0 once the time is used up, so testing for equality works
    // here.
    if (RemainingTime == 0 && !GameManager::mc && !GameManager::mf && !GameManager::p) {
        if (TimeOver) TimeOver->setActive(true);
        engine().trace().emit("mission", {{"result", "timeout"}});
        if (platform::SceneObject* gm = engine().findWithTag("gm"))
            if (auto* manager = gm->getComponent<GameManager>()) {
                // A car wedged or on its roof as the time runs out lost the run to that.
                const auto* rescue = gm->getComponent<CarRescue>();
                manager->MissionFailedBecause(rescue && rescue->stuck() ? "STUCK" : "TIME OVER");
            }
    }
}
