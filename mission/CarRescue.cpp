#include "mission/CarRescue.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "frontend/UiSound.h"
#include "mission/GameManager.h"
#include "mission/SafePoints.h"
#include "mission/carselector.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/input/input_model.h"
#include "platform/prefs/prefs_store.h"
#include "runs/run_archive.h"
#include "runs/run_timeline.h"
#include "state/keys.h"

void CarRescue::describe(platform::ClassBuilder<CarRescue>& c) {
    // After the level loader has put the car at its start and kept only its course.
    c.order(-5)
        .field("courses", &CarRescue::courses)
        .field("ResetPrompt", &CarRescue::ResetPrompt)
        .field("resetKey", &CarRescue::resetKey)
        .field("click", &CarRescue::click)
        .handler("ResetCar", &CarRescue::ResetCar);
}

void CarRescue::onFirstFrame() {
    if (carselector::instance && carselector::instance->playerCar)
        if (auto* car = carselector::instance->playerCar->getComponent<platform::VehicleController>())
            vehicle = car->handleAs<platform::VehicleController>();
    points_.clear();
    reached_ = 0;
    const int level = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentLevel);
    if (level >= 1 && level <= static_cast<int>(courses.size()))
        if (platform::SceneObject* course = courses[static_cast<std::size_t>(level - 1)].get())
            if (platform::SceneObject* safe = course->findChild("SafePoints"))
                if (const auto* set = safe->getComponent<SafePoints>())
                    for (std::size_t i = 0; i < set->positions.size() && i < set->headings.size(); ++i)
                        points_.push_back({set->positions[i], platform::quatFromEuler({0, set->headings[i], 0})});
    showPrompt(false);
}

bool CarRescue::driving() const {
    const platform::VehicleController* car = vehicle.get();
    return car && car->canControl && car->engineRunning() && !GameManager::mc && !GameManager::mf && !GameManager::p &&
           engine().clock().timeScale() > 0;
}

void CarRescue::followSafePoints(const platform::Vec3& at) {
    // The next few points ahead: a car may cut past one on the inside of a bend.
    for (int i = reached_ + 1; i < static_cast<int>(points_.size()) && i <= reached_ + 3; ++i) {
        const Point& point = points_[static_cast<std::size_t>(i)];
        const platform::Vec3 local = glm::inverse(point.rotation) * (at - point.position);
        const bool onTheRoad = local.y > -kBelowBy;
        if (onTheRoad && local.z > 0 && std::hypot(local.x, local.z) < kPassRadius) reached_ = i;
    }
}

bool CarRescue::belowCourse(const platform::Vec3& at) const {
    if (points_.empty()) return false;
    // The lower of the last point passed and the next: a course that drops down a slope
    // is not a car below it.
    float surface = 1e9f;
    for (int i = reached_; i <= reached_ + 1 && i < static_cast<int>(points_.size()); ++i)
        surface = std::min(surface, points_[static_cast<std::size_t>(i)].position.y);
    return at.y < surface - kBelowBy;
}

bool CarRescue::offCourse(const platform::Vec3& at) const {
    const int n = static_cast<int>(points_.size());
    if (n == 0) return false;
    const glm::vec2 car(at.x, at.z);
    auto flat = [&](int i) {
        const platform::Vec3& p = points_[static_cast<std::size_t>(i)].position;
        return glm::vec2(p.x, p.z);
    };
    // The stretches of the line about the last point passed; past the last point the
    // line runs on along its heading (the last road, the finish and its run-out).
    float nearest = 1e9f;
    for (int i = std::max(0, reached_ - 1); i <= reached_ + 1 && i < n; ++i) {
        const glm::vec2 a = flat(i);
        glm::vec2 b;
        if (i + 1 < n) {
            b = flat(i + 1);
        } else {
            const platform::Vec3 ahead = points_[static_cast<std::size_t>(i)].rotation * platform::Vec3(0, 0, 1);
            b = a + glm::vec2(ahead.x, ahead.z) * 200.0f;
        }
        const glm::vec2 ab = b - a;
        const float along = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(car - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0;
        nearest = std::min(nearest, glm::distance(car, a + ab * along));
    }
    return nearest > kOffCourseBy;
}

void CarRescue::onFrame() {
    platform::VehicleController* car = vehicle.get();
    if (!driving()) {
        // A car that is not the player's to drive is not stuck: its rest starts afresh
        // once it is.
        anchored_ = stuck_ = false;
        belowFor_ = offFor_ = restFor_ = 0;
        showPrompt(false);
        return;
    }
    const platform::Vec3 at = car->transform().position();
    followSafePoints(at);
    if (resetKeyPressed()) {
        runs::RunTimeline::tell(engine(), runs::Action::ResetKey);
        return putBack("asked");
    }

    // Unscaled: a car stuck inside a slow-motion stretch is helped as soon as anywhere.
    const double dt = engine().clock().unscaledDeltaTime();
    belowFor_ = belowCourse(at) ? belowFor_ + dt : 0;
    if (belowFor_ >= kBelowFor) return putBack("below");
    offFor_ = offCourse(at) ? offFor_ + dt : 0;
    if (offFor_ >= kOffCourseFor) return putBack("lost");

    if (!anchored_ || glm::length(at - restAnchor_) > kRestRadius) {
        restAnchor_ = at;
        anchored_ = true;
        restFor_ = 0;
    } else {
        restFor_ += dt;
    }
    const float roll = car->transform().eulerAngles().z;
    const bool overturned =
        roll > platform::VehicleController::kRightingRollLow && roll < platform::VehicleController::kRightingRollHigh;
    const bool pushing = car->inputs.throttle > kPushing || car->inputs.brake > kPushing;
    stuck_ = (pushing || overturned) && restFor_ >= kPromptAfter;
    if (stuck_ && restFor_ >= kRescueAfter) return putBack(overturned ? "overturned" : "stuck");
    showPrompt(stuck_);
}

bool CarRescue::resetKeyPressed() {
    // A re-drive presses the key where its run did; the player's own keys drive nothing then.
    if (runs::archiveOf(engine()).replay()) return runs::RunTimeline::due(engine(), runs::Action::ResetKey);
    const auto& input = engine().services().get<platform::InputModel>();
    return !resetKey.empty() && input.keyDown(resetKey);
}

void CarRescue::ResetCar() {
    playUiSound(*this, click);
    runs::RunTimeline::tell(engine(), runs::Action::Reset);
    if (driving()) putBack("asked");
}

void CarRescue::putBack(const std::string& reason) {
    platform::VehicleController* car = vehicle.get();
    if (!car || reached_ >= static_cast<int>(points_.size())) return;
    const Point& point = points_[static_cast<std::size_t>(reached_)];
    const platform::Vec3 from = car->transform().position();
    const platform::Vec3 to = point.position;
    car->placeAt(to, point.rotation);
    anchored_ = stuck_ = false;
    belowFor_ = offFor_ = restFor_ = 0;
    showPrompt(false);
    engine().trace().emit("respawn", {{"reason", reason},
                                      {"point", reached_},
                                      {"from", {from.x, from.y, from.z}},
                                      {"position", {to.x, to.y, to.z}}});
}

void CarRescue::showPrompt(bool show) {
    if (platform::SceneObject* prompt = ResetPrompt.get(); prompt && prompt->activeSelf() != show)
        prompt->setActive(show);
}
