#include "platform/vehicle/autopilot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/waypoints.h"

namespace platform {

void WaypointSpeed::describe(ClassBuilder<WaypointSpeed>& c) {
    c.field("kmh", &WaypointSpeed::kmh)
        .field("yieldTo", &WaypointSpeed::yieldTo)
        .field("yieldAt", &WaypointSpeed::yieldAt)
        .field("yieldRadius", &WaypointSpeed::yieldRadius)
        .check([](const WaypointSpeed& w) { return w.kmh >= 0 ? "" : "a speed that is not negative"; });
}

void Autopilot::describe(ClassBuilder<Autopilot>& c) {
    c.field("vehicle", &Autopilot::vehicle)
        .field("route", &Autopilot::route)
        .field("cruiseKmh", &Autopilot::cruiseKmh)
        .field("reachRadius", &Autopilot::reachRadius)
        .field("fullLockDegrees", &Autopilot::fullLockDegrees)
        .field("useBoost", &Autopilot::useBoost)
        .field("keepLane", &Autopilot::keepLane)
        .field("laneOffset", &Autopilot::laneOffset)
        .check([](const Autopilot& a) -> std::string {
            // Beyond these the steering and the speed governor have no sense left.
            if (std::abs(a.laneOffset) > kWidestLane)
                return fmt::format("a laneOffset from -{0} to {0} metres", kWidestLane);
            if (!(a.cruiseKmh >= 0 && a.cruiseKmh <= 1000)) return "a cruiseKmh from 0 to 1000";
            if (!(a.reachRadius > 0 && a.reachRadius <= 1000)) return "a reachRadius above 0, up to 1000 metres";
            if (!(a.fullLockDegrees > 0 && a.fullLockDegrees <= 180)) return "a fullLockDegrees above 0, up to 180";
            return "";
        });
}

VehicleController* Autopilot::car() {
    if (!vehicle)
        if (VehicleController* player = findPlayerVehicle(engine())) vehicle = player->handleAs<VehicleController>();
    return vehicle.get();
}

WaypointContainer* Autopilot::course() {
    if (!route)
        if (auto* c = engine().services().get<Routes>().current()) route = c->handleAs<WaypointContainer>();
    return route.get();
}

void Autopilot::onEnabled() {
    next_ = 0;
    points_.clear();
    target_ = cruiseKmh;
    decided_.clear();
    tookCar_ = false;
    takeCar();
}

void Autopilot::onDisabled() {
    if (VehicleController* driven = vehicle.get()) driven->releaseDriver(*this);
    tookCar_ = false;
}

void Autopilot::takeCar() {
    if (VehicleController* driven = car()) {
        driven->setDriver(this);
        tookCar_ = true;
    }
}

void Autopilot::drive(VehicleInputs& inputs, float) { decided_.applyTo(inputs); }
void Autopilot::handOver(VehicleInputs& inputs) { decided_.applyTo(inputs); }

void Autopilot::onFrame() {
    // A car that was not there when it was switched on is taken when it comes.
    if (!tookCar_) takeCar();
    VehicleController* driven = car();
    WaypointContainer* path = course();
    if (!driven || !path || driven->driver() != this) return;
    // The route is read once; waypoints do not come and go during a drive.
    if (points_.empty() || route_ != path) {
        points_ = path->points();
        route_ = path;
    }
    const std::vector<SceneObject*>& points = points_;
    if (points.empty()) return;
    decided_.clear();

    // The car's pose, from one walk up its parents; nothing below moves it.
    Vec3 pos;
    Quat rot;
    driven->transform().worldPose(&pos, &rot, nullptr);
    const Quat toCar = glm::inverse(rot);
    // Pass every waypoint that is near or already behind the car.
    while (next_ < static_cast<int>(points.size())) {
        const Vec3 local = toCar * (points[static_cast<std::size_t>(next_)]->transform().position() - pos);
        const float flat = std::hypot(local.x, local.z);
        if (flat > reachRadius && local.z > 0) break;
        if (auto* hint = points[static_cast<std::size_t>(next_)]->getComponent<WaypointSpeed>()) target_ = hint->kmh;
        ++next_;
    }
    if (next_ >= static_cast<int>(points.size())) {
        // Past the last waypoint: roll on straight into the finish.
        decided_.steer = 0;
        decided_.throttle = driven->speed() < target_ ? 0.6f : 0.0f;
        decided_.brake = 0;
        decided_.boost = 1;
        return;
    }
    const SceneObject* aim = points[static_cast<std::size_t>(next_)];
    if (auto* hint = aim->getComponent<WaypointSpeed>(); hint && next_ == 0) target_ = hint->kmh;
    Vec3 goal = aim->transform().position();
    if (keepLane) {
        // The route's own line runs through its container; the lane lies beside it.
        const Transform& line = path->transform();
        Vec3 across = line.inverseTransformPoint(goal);
        across.x = laneOffset;
        goal = line.transformPoint(across);
    }
    const Vec3 local = toCar * (goal - pos);
    const float angle = glm::degrees(std::atan2(local.x, std::max(local.z, 0.01f)));
    decided_.steer = std::clamp(angle / fullLockDegrees, -1.0f, 1.0f);

    const float speed = driven->speed();
    const float dt = static_cast<float>(engine().clock().deltaTime());
    if (mustYield(pos, speed, dt)) {
        // Wait for the crossing to clear; below walking pace the handbrake holds the
        // car, which never puts it in reverse as a held brake pedal would.
        decided_.throttle = 0;
        decided_.brake = speed > 10 ? 1.0f : 0.0f;
        decided_.handbrake = speed > 10 ? 0.0f : 1.0f;
        decided_.boost = 1;
        return;
    }
    if (speed < target_) {
        decided_.throttle = 1;
        decided_.brake = 0;
    } else if (speed > target_ + 8) {
        decided_.throttle = 0;
        decided_.brake = 0.6f;
    } else {
        decided_.throttle = 0.3f;
        decided_.brake = 0;
    }
    decided_.handbrake = 0;
    decided_.boost = useBoost && speed < target_ - 15 && driven->NoS > 20 ? 2.5f : 1.0f;
}

bool Autopilot::mustYield(const Vec3& pos, float speed, float dt) {
    for (int i = next_; i < next_ + 3 && i < static_cast<int>(points_.size()); ++i) {
        const auto* hint = points_[static_cast<std::size_t>(i)]->getComponent<WaypointSpeed>();
        const SceneObject* other = hint ? hint->yieldTo.get() : nullptr;
        if (!other) continue;
        const float ahead = glm::length(Vec3(hint->yieldAt.x - pos.x, 0, hint->yieldAt.z - pos.z));
        if (ahead > 40) return false;
        const Vec3 now = other->transform().position();
        Vec3 velocity(0);
        // A jump back to the lane's start is not a speed.
        if (crosser_ == other && dt > 0 && glm::length(now - lastCrosser_) < 2) velocity = (now - lastCrosser_) / dt;
        crosser_ = other;
        lastCrosser_ = now;
        auto gapAt = [&](float seconds) {
            const Vec3 p = now + velocity * seconds;
            return glm::length(Vec3(p.x - hint->yieldAt.x, 0, p.z - hint->yieldAt.z));
        };
        const float eta = ahead / std::max(speed / 3.6f, 4.0f);
        // Blocked about when the car would get there.
        if (ahead < 15 && gapAt(0) < hint->yieldRadius) return true;
        for (float t = std::max(0.0f, eta - 1.2f); t <= eta + 1.2f; t += 0.2f)
            if (gapAt(t) < hint->yieldRadius) return true;
        return false;
    }
    return false;
}

}  // namespace platform
