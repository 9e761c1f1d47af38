/*
 * Drives the player's car from what was on screen a moment ago. Each frame onFrame() adds a fresh
 * Sight to seen_, and decide() works from one a reaction time old, turning it into an aim point,
 * key taps and pedals. The result waits in decided_ until the vehicle asks for it through drive()
 * or handOver(). Taps and unnoticed traps draw from the same dice, so adding, removing or
 * reordering a draw changes every later mistake of a given seed.
 */
#include "app/novice_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"

namespace app {

using platform::Vec3;
using namespace novice;

double NoviceDice::roll() {
    // Unsigned arithmetic wraps by definition, so the overflow here and in the multiplications
    // gives the same numbers on every platform.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits are what a double holds exactly, so the largest result is just below 1 and
    // chance(1) always succeeds.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// Moves through three states: a key held, a late tap waiting, or fingers free. Only the free state
// looks at `need`, so a tap once chosen runs its course even if the road now asks for the other
// side.
int SteeringKeys::press(float need, double now, NoviceDice& dice) {
    if (held_ != 0) {
        if (now >= letGoAt_) {
            held_ = 0;
            nextPressAt_ = now + kLookBetweenTaps;
        }
        return held_;
    }
    if (waiting_ != 0) {
        // A late tap goes down when it goes down, whatever the road does meanwhile.
        if (now >= waitUntil_) {
            held_ = waiting_;
            letGoAt_ = now + waitingFor_;
            waiting_ = 0;
        }
        return held_;
    }
    if (now < nextPressAt_ || std::abs(need) <= kPressAt) return 0;
    // The more the car has to turn, the longer the tap.
    double length = std::max(kShortestTap, kTapSecondsPerNeed * std::abs(need));
    // A need of 0.5 gives a 0.15 s tap, and 0.4 s when held too long. Each new tap makes both
    // draws, this one first.
    if (dice.chance(kLongTapChance)) length += kLongTapSeconds;
    const int key = need > 0 ? 1 : -1;
    if (dice.chance(kLateTapChance)) {
        waiting_ = key;
        waitUntil_ = now + kLateTapSeconds;
        waitingFor_ = length;
        return 0;
    }
    held_ = key;
    letGoAt_ = now + length;
    return held_;
}

void NoviceDriver::setSeed(std::uint64_t seed) {
    seed_ = seed;
    dice_ = NoviceDice(seed);
}

// Searches only while the handle is empty; returns null when there is no player car.
platform::VehicleController* NoviceDriver::car() {
    if (!vehicle_)
        if (platform::VehicleController* player = platform::findPlayerVehicle(engine()))
            vehicle_ = player->handleAs<platform::VehicleController>();
    return vehicle_.get();
}

// Without a car tookCar_ stays false, and onFrame() tries again. Once it has succeeded, the car is
// not claimed a second time if another driver takes it.
void NoviceDriver::takeCar() {
    if (platform::VehicleController* driven = car()) {
        driven->setDriver(this);
        tookCar_ = true;
    }
}

// Starts the player afresh with the dice back at the seed, so the same seed repeats its draws. The
// car handle and the gathered road are kept.
void NoviceDriver::onEnabled() {
    dice_ = NoviceDice(seed_);
    keys_ = {};
    seen_.clear();
    noticed_.clear();
    decided_.clear();
    lastStretch_ = -1;
    boosting_ = false;
    stuckFor_ = backingOff_ = 0;
    tookCar_ = false;
    takeCar();
}

void NoviceDriver::onDisabled() {
    // Reads the handle directly, since car() could look up a vehicle that was never taken.
    if (platform::VehicleController* driven = vehicle_.get()) driven->releaseDriver(*this);
    tookCar_ = false;
}

void NoviceDriver::drive(platform::VehicleInputs& inputs, float) { decided_.applyTo(inputs); }
void NoviceDriver::handOver(platform::VehicleInputs& inputs) { decided_.applyTo(inputs); }

// Needs at least one sight in seen_. The tiny allowance stops rounding from picking a sight one
// frame too old when the reaction is a whole number of frames, such as 15 at 60 fps.
const Sight& NoviceDriver::seenAgo(double reaction) const {
    const double when = seen_.back().time - reaction + 1e-9;
    for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
        if (it->time <= when) return *it;
    return seen_.front();
}

void NoviceDriver::onFrame() {
    // A car that was not there when it was switched on is taken when it comes.
    if (!tookCar_) takeCar();
    platform::VehicleController* driven = car();
    if (!driven || driven->driver() != this) return;
    if (!eyes_.ready() && !eyes_.gather(engine())) return;
    Vec3 pos;
    platform::Quat rot;
    driven->transform().worldPose(&pos, &rot, nullptr);
    const double now = engine().clock().unscaledTime();
    seen_.push_back(eyes_.look(now, pos, rot, driven->speed(), driven->NoS, kSightMetres));
    // Enough of the past for the reaction and for judging how fast a truck moves.
    while (seen_.size() > 2 && seen_[1].time < now - kReactionSeconds - 0.5) seen_.pop_front();
    decide(seenAgo(kReactionSeconds), now, engine().clock().unscaledDeltaTime());
}

void NoviceDriver::decide(const Sight& seen, double now, float dt) {
    decided_.clear();
    // Off the road the inputs stay cleared and lastStretch_ keeps its value as the hint for the
    // next search.
    const RoadPlace at = eyes_.place(seen.car, lastStretch_);
    if (at.stretch < 0) return;
    lastStretch_ = at.stretch;
    const Vec3 aim = aimPoint(seen, at, laneFor(seen, at));
    const Vec3 local = glm::inverse(seen.carRotation) * (aim - seen.car);
    // In the car's own frame x is right and z is forward. The floor on z makes a point behind the
    // car read as a turn of at most 90 degrees. With the aim at 15 degrees and the car turning 20
    // degrees a second towards it, the need is (15 - 8) / 30 = 0.23, just enough for a tap.
    const float angle = glm::degrees(std::atan2(local.x, std::max(local.z, 0.01f)));
    // Where the car will point a moment from now, from how it was seen turning.
    const float need = std::clamp((angle - kTurnLeadSeconds * turnRate(seen)) / kFullLockDegrees, -1.0f, 1.0f);
    // Set before the branches so that the early returns also let go of the handbrake and boost.
    decided_.handbrake = 0;
    decided_.boost = 1;

    // The keys are not consulted while reversing, so no tap is drawn; one still held is let go by
    // its time afterwards.
    if (backingOff_ > 0) {
        // Backing away from what it ran into, the wheel the other way.
        backingOff_ -= dt;
        decided_.throttle = 0;
        decided_.brake = 1;
        decided_.steer = need > kPressAt ? -1.0f : need < -kPressAt ? 1.0f : 0.0f;
        boosting_ = false;
        return;
    }
    decided_.steer = static_cast<float>(keys_.press(need, now, dice_));

    if (crossingAhead(seen, at)) {
        // Waits for the truck; at walking pace the handbrake holds the car, which a
        // held brake pedal would put in reverse.
        decided_.throttle = 0;
        decided_.brake = seen.kmh > 10 ? 1.0f : 0.0f;
        decided_.handbrake = seen.kmh > 10 ? 0.0f : 1.0f;
        boosting_ = false;
        // Waiting for a truck must not count towards being stuck, or the car would start to
        // reverse.
        stuckFor_ = 0;
        return;
    }

    // The nearest gate in front counts. For a gate of 100 km/h the car is too slow below 108.
    const platform::Vec3 ahead = eyes_.road()[static_cast<std::size_t>(at.stretch)].ahead;
    const SeenGate* gate = nullptr;
    for (const SeenGate& g : seen.gates)
        if (glm::dot(g.at - seen.car, ahead) > 0 &&
            (!gate || glm::length(g.at - seen.car) < glm::length(gate->at - seen.car)))
            gate = &g;
    const bool short_ = gate && seen.kmh < gate->kmh + kGateMarginKmh;
    // The double tap starts a boost only with enough in the reserve; held, it runs on.
    boosting_ = short_ && seen.nitro > (boosting_ ? 0.0f : kBoostNitro);
    const float bend = bendKmh(seen, at);
    // A gate outranks a bend. Otherwise, for a bend of 80 km/h, it brakes above 85, coasts between
    // 80 and 85 and accelerates up to 80. With no bend in sight it coasts above 130.
    if (short_) {
        decided_.throttle = 1;
        decided_.brake = 0;
    } else if (seen.kmh > bend + kBendSlackKmh) {
        decided_.throttle = 0;
        decided_.brake = 1;
    } else if (seen.kmh > std::min(bend, kEagerKmh)) {
        decided_.throttle = 0;
        decided_.brake = 0;
    } else {
        decided_.throttle = 1;
        decided_.brake = 0;
    }
    decided_.boost = boosting_ ? kBoostInput : 1.0f;

    // Against a rail or a wall with the throttle down and going nowhere: back off.
    stuckFor_ = seen.kmh<kStuckKmh&& * decided_.throttle> 0 ? stuckFor_ + dt : 0;
    if (stuckFor_ > kStuckSeconds) {
        stuckFor_ = 0;
        backingOff_ = kBackOffSeconds;
    }
}

float NoviceDriver::turnRate(const Sight& seen) const {
    const Sight& before = seenAgo(kReactionSeconds + kTurnWatchSeconds);
    if (!(seen.time > before.time)) return 0;
    auto heading = [](const platform::Quat& q) {
        const Vec3 f = q * Vec3(0, 0, 1);
        return std::atan2(f.x, f.z);
    };
    float turned = heading(seen.carRotation) - heading(before.carRotation);
    // Takes the short way round: from 179 to -179 degrees is a turn of 2, not -358.
    turned = std::remainder(turned, 2 * glm::pi<float>());
    return glm::degrees(turned) / static_cast<float>(seen.time - before.time);
}

float NoviceDriver::laneFor(const Sight& seen, const RoadPlace& at) {
    const RoadStretch& here = eyes_.road()[static_cast<std::size_t>(at.stretch)];
    float closest = std::numeric_limits<float>::max(), lane = 0;
    auto keepClear = [&](const Vec3& thing, float across) {
        const float along = glm::dot(thing - seen.car, here.ahead);
        // The nearest thing ahead decides, whatever order they come in. Something 2 m right of the
        // middle sends the car 3 m left; within half a metre of the middle it picks no side.
        if (along < -kPassedMetres || along > closest || std::abs(across) < 0.5f) return;
        closest = along;
        lane = across > 0 ? -kDodgeMetres : kDodgeMetres;
    };
    for (const SeenTrap& trap : seen.traps) {
        // Noticed or not, once, as it comes into sight.
        auto [it, first] = noticed_.try_emplace(trap.id, true);
        if (first) it->second = !dice_.chance(kMissedTrapChance);
        if (it->second) keepClear(trap.at, eyes_.place(trap.at, at.stretch).across);
    }
    // Only trucks running roughly along the road are dodged, and no dice are drawn for them.
    for (const SeenTruck& truck : seen.trucks)
        if (std::abs(glm::dot(truck.heading, here.ahead)) > 0.7f)
            keepClear(truck.at, eyes_.place(truck.at, at.stretch).across);
    return lane;
}

Vec3 NoviceDriver::aimPoint(const Sight& seen, const RoadPlace& at, float lane) const {
    const auto& road = eyes_.road();
    std::size_t i = static_cast<std::size_t>(at.stretch);
    float u = std::clamp(at.along, -road[i].halfLength, road[i].halfLength);
    // At 90 km/h the aim is 25 m on. With 10 m left of this stretch, the loop carries the other 15
    // m into the next.
    float left = std::clamp(seen.kmh / 3.6f * kAimSeconds, kNearestAim, kFarthestAim);
    for (;;) {
        const RoadStretch& r = road[i];
        if (left <= r.halfLength - u) {
            u += left;
            break;
        }
        left -= r.halfLength - u;
        // Tests where the next stretch begins. If that is out of sight, the aim stops at the end
        // of this one.
        const bool visible =
            i + 1 < road.size() &&
            glm::length(road[i + 1].middle - road[i + 1].ahead * road[i + 1].halfLength - seen.car) <= kSightMetres;
        if (!visible) {
            u = r.halfLength;
            break;
        }
        ++i;
        u = -road[i].halfLength;
    }
    const RoadStretch& r = road[i];
    // The floor at zero keeps the clamp's bounds in order on a very narrow road. A half width of 4
    // leaves 2.5 m, so a 3 m dodge is cut to that.
    const float room = std::max(0.0f, r.halfWidth - kEdgeMargin);
    return r.middle + r.ahead * u + r.right() * std::clamp(lane, -room, room);
}

float NoviceDriver::bendKmh(const Sight& seen, const RoadPlace& at) const {
    const auto& road = eyes_.road();
    float slowest = std::numeric_limits<float>::max();
    for (std::size_t i = static_cast<std::size_t>(at.stretch); i + 1 < road.size(); ++i) {
        const RoadStretch &a = road[i], &b = road[i + 1];
        if (glm::length(b.middle - seen.car) > kBendLookMetres) break;
        // A deck or a narrow stretch coming up: it eases off, as anyone would.
        if (b.halfWidth < kNarrowHalfWidth) slowest = std::min(slowest, kNarrowKmh);
        // Rounding can push the dot product past 1, where acos would give NaN.
        const float turn = std::acos(std::clamp(glm::dot(a.ahead, b.ahead), -1.0f, 1.0f));
        // Distance over angle is the bend's radius: 30 m and 0.5 rad make 60 m, so sqrt(6 * 60) =
        // 19 m/s, about 68 km/h.
        const float apart = std::hypot(b.middle.x - a.middle.x, b.middle.z - a.middle.z);
        if (turn < 0.03f || apart < 0.5f) continue;
        slowest = std::min(slowest, 3.6f * std::sqrt(kBendGrip * apart / turn));
    }
    return slowest;
}

bool NoviceDriver::crossingAhead(const Sight& seen, const RoadPlace& at) const {
    const RoadStretch& here = eyes_.road()[static_cast<std::size_t>(at.stretch)];
    // With no older sight, the truck's velocity stays zero and only its present place counts.
    const Sight& before = seen_.front().time < seen.time ? seenAgo(kReactionSeconds + 0.1) : seen;
    for (const SeenTruck& truck : seen.trucks) {
        if (std::abs(glm::dot(truck.heading, here.ahead)) > 0.5f) continue;  // it shares the road
        const float along = glm::dot(truck.at - seen.car, here.ahead);
        if (along < -2 || along > kCrossingLookMetres) continue;
        Vec3 velocity(0);
        for (const SeenTruck& was : before.trucks)
            if (was.id == truck.id && seen.time > before.time && glm::length(truck.at - was.at) < 5)
                velocity = (truck.at - was.at) / static_cast<float>(seen.time - before.time);
        // The 3 m/s floor keeps the time finite for a standing car. At 54 km/h a truck 30 m ahead
        // is 2 s away; if it is 20 m to the left and moving right at 8 m/s, it will be 4 m off the
        // path, so the car waits.
        const float eta = std::max(along, 0.0f) / std::max(seen.kmh / 3.6f, 3.0f);
        const float across = glm::dot(truck.at - seen.car, here.right());
        const float then = across + glm::dot(velocity, here.right()) * eta;
        if (std::abs(then) < kCrossingClearMetres || (std::abs(across) < kCrossingClearMetres && along < 12))
            return true;
    }
    return false;
}

}  // namespace app
