/*
 * Drives a ghost of the best recorded run of the current level. onFirstFrame picks the record,
 * spawns the look of the car it was driven with and prepares the lookup tables; after each frame
 * the ghost is put at the pose for the race timer's elapsed time. poseAt turns a time into a pose,
 * and secondsAt goes the other way, from a distance along z to a time. Both rely on poses_ and
 * reach_ sharing their indices.
 */
#include "runs/GhostCar.h"

#include <algorithm>

#include "mission/GameManager.h"
#include "mission/Timer.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/car_data.h"
#include "runs/run_archive.h"
#include "state/keys.h"

void GhostCar::describe(platform::ClassBuilder<GhostCar>& c) {
    // After the countdown has counted the frame.
    c.order(10).field("looks", &GhostCar::looks);
}

void GhostCar::onFirstFrame() {
    runs::RunArchive& archive = runs::archiveOf(engine());
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    if (archive.replay() || prefs.getInt(state::kGhost, state::kGhostDefault) == 0) return;
    const runs::RunRecord* best = archive.best(prefs.getInt(state::kCurrentLevel), engine().log());
    if (!best || best->poses.empty()) return;
    const int car = best->header.car;
    if (car < 0 || car >= static_cast<int>(looks.size()) || !looks[static_cast<std::size_t>(car)]) return;
    poses_ = best->poses;
    float furthest = poses_.front().position.z;
    // Holds the furthest z reached so far, so it never decreases even when the car rolls back: z
    // of 0, 5, 3, 8 gives 0, 5, 5, 8. The binary search in secondsAt needs that order.
    for (const runs::Pose& p : poses_) reach_.push_back(furthest = std::max(furthest, p.position.z));
    const runs::Pose& start = poses_.front();
    platform::SceneObject* made =
        engine().instantiate(looks[static_cast<std::size_t>(car)], start.position, start.rotation, &object());
    if (!made) return;
    // Its wheels stand where the car's rest.
    const auto wheels =
        platform::wheelsAtRest(engine().services().get<platform::CarCatalogService>().catalog(engine().log()).at(car));
    const char* const names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i)
        if (platform::SceneObject* wheel = made->findChild(names[i]))
            wheel->transform().setLocalPosition(wheels[static_cast<std::size_t>(i)]);
    ghost_ = made->handle();
    if (GameManager::instance && GameManager::instance->tm) timer_ = GameManager::instance->tm;
}

runs::Pose GhostCar::poseAt(float seconds) const {
    if (poses_.empty()) return {};
    // Finds the first pose later than the asked time, which needs poses in time order. Between
    // poses at 1.0 s and 1.5 s, 1.2 s blends with k = 0.4; times outside the run get its first or
    // last pose.
    auto after = std::upper_bound(poses_.begin(), poses_.end(), seconds,
                                  [](float s, const runs::Pose& p) { return s < p.seconds; });
    if (after == poses_.begin()) return poses_.front();
    if (after == poses_.end()) return poses_.back();
    const runs::Pose& a = *(after - 1);
    const runs::Pose& b = *after;
    const float span = b.seconds - a.seconds;
    const float k = span > 0 ? (seconds - a.seconds) / span : 0;
    return {seconds, glm::mix(a.position, b.position, k), glm::slerp(a.rotation, b.rotation, k)};
}

std::optional<float> GhostCar::secondsAt(float z) const {
    // Empty when the recorded run never got as far as z.
    if (reach_.empty() || z > reach_.back()) return std::nullopt;
    const auto at = std::lower_bound(reach_.begin(), reach_.end(), z);
    const std::size_t i = static_cast<std::size_t>(at - reach_.begin());
    if (i == 0) return poses_.front().seconds;
    // Between the pose before, short of z, and this one, at or past it.
    const float from = reach_[i - 1], to = reach_[i];
    // With 10 reached at 2.0 s and 14 at 2.5 s, a z of 11 gives k = 0.25 and so 2.125 s.
    const float k = to > from ? (z - from) / (to - from) : 1;
    return poses_[i - 1].seconds + k * (poses_[i].seconds - poses_[i - 1].seconds);
}

void GhostCar::onAfterFrame() {
    platform::SceneObject* shown = ghost_.get();
    if (!shown) return;
    const Timer* timer = timer_.get();
    // A missing or disabled timer counts as time 0, which holds the ghost at the start of its run.
    const float seconds = timer && timer->enabled() ? timer->elapsed : 0.0f;
    const runs::Pose pose = poseAt(seconds);
    shown->transform().setPositionAndRotation(pose.position, pose.rotation);
}
