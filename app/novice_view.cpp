/*
 * Splits perception of the course in two. gather() walks the scene once, copying road geometry by
 * value and keeping handles to traps, gates and trucks. look() then reads the positions of those
 * objects afresh on each call and skips handles that give null. place() works from the copied road
 * alone, so gather() has to succeed before either gives a useful answer.
 */
#include "app/novice_view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "mission/DT_01CS.h"
#include "mission/DT_02CS.h"
#include "mission/DT_03CS.h"
#include "mission/DT_04CS.h"
#include "mission/DT_05CS.h"
#include "mission/DT_06CS.h"
#include "mission/SpeedChecker.h"
#include "mission/Traffic.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/colliders.h"

namespace app {

namespace {

using platform::Vec3;

// A road or a deck is a solid box at least this wide; rails, kerbs, funnels and pit
// walls are all narrower, the ground far wider.
constexpr float kNarrowestRoad = 4;
constexpr float kWidestRoad = 20;

// A vector with almost no horizontal part has no heading, so it becomes +z rather than being
// divided by nearly zero.
Vec3 level(const Vec3& v) {
    const float n = std::hypot(v.x, v.z);
    return n > 1e-6f ? Vec3(v.x / n, 0, v.z / n) : Vec3(0, 0, 1);
}

// The first solid box of fitting width decides, with x taken as across and z as along; `out` is
// untouched when none fits.
bool roadStretch(const platform::SceneObject& o, RoadStretch& out) {
    for (const auto& c : o.components()) {
        const auto* box = dynamic_cast<const platform::BoxCollider*>(c.get());
        if (!box || box->isTrigger) continue;
        if (box->size.x < kNarrowestRoad || box->size.x > kWidestRoad) continue;
        const platform::Transform& t = o.transform();
        out.middle = t.transformPoint(box->center + Vec3(0, box->size.y / 2, 0));
        const Vec3 run = t.transformDirection({0, 0, 1});
        out.ahead = level(run);
        out.halfWidth = box->size.x / 2;
        // Length is measured on the level, to match `ahead`. A box 30 long with run (0, 0.6, 0.8)
        // gives halfLength 15 * 0.8 = 12 and climb 0.6 / 0.8 = 0.75.
        out.halfLength = box->size.z / 2 * std::hypot(run.x, run.z);
        out.climb = run.y / std::max(1e-3f, std::hypot(run.x, run.z));
        return true;
    }
    return false;
}

void walk(platform::SceneObject& o, const std::function<void(platform::SceneObject&)>& visit) {
    visit(o);
    for (auto& child : o.children()) walk(*child, visit);
}

}  // namespace

std::string NoviceEyes::trapKind(const platform::SceneObject& o) {
    // The words of the course data, so the table speaks of the pieces a designer lays.
    if (o.getComponent<DT_01CS>()) return "arm";
    if (o.getComponent<DT_02CS>()) return "spinner";
    if (o.getComponent<DT_03CS>()) return "log";
    if (o.getComponent<DT_04CS>()) return "blade";
    if (o.getComponent<DT_05CS>()) return "pendulum";
    if (o.getComponent<DT_06CS>()) return "spikes";
    return "";
}

// Without a track it returns before clearing, so earlier lists survive. The order of the track's
// children becomes the stretch index that place() returns and takes as `hint`.
bool NoviceEyes::gather(platform::Engine& engine) {
    // Only the current level's course is built, so its one "Track" holds the road.
    platform::SceneObject* track = engine.findByName("Track");
    if (!track || !track->parent()) return false;
    road_.clear();
    traps_.clear();
    gates_.clear();
    trucks_.clear();
    for (auto& piece : track->children()) {
        RoadStretch s;
        if (roadStretch(*piece, s)) road_.push_back(s);
    }
    // Starts at the track's parent, because traps, gates and trucks may sit beside the track
    // instead of under it.
    walk(*track->parent(), [&](platform::SceneObject& o) {
        if (std::string kind = trapKind(o); !kind.empty()) {
            Trap trap{o.handle(), {}, kind};
            walk(o, [&](platform::SceneObject& part) {
                for (const auto& c : part.components())
                    if (const auto* collider = dynamic_cast<const platform::Collider*>(c.get());
                        collider && !collider->isTrigger) {
                        // One entry per object, however many solid colliders it has; the root is a
                        // part too if it has one.
                        trap.parts.push_back(part.handle());
                        break;
                    }
            });
            traps_.push_back(std::move(trap));
        }
        if (o.getComponent<SpeedChecker>()) gates_.push_back(o.handle());
        if (o.getComponent<Traffic>()) trucks_.push_back(o.handle());
    });
    return !road_.empty();
}

Sight NoviceEyes::look(double time, const Vec3& car, const platform::Quat& rotation, float kmh, float nitro,
                       float sightMetres) const {
    Sight s{time, car, rotation, kmh, nitro, {}, {}, {}};
    auto far = [&](const Vec3& p) { return glm::length(p - car); };
    for (const Trap& trap : traps_) {
        const platform::SceneObject* root = trap.root.get();
        if (!root) continue;
        // Starting from the root with n = 1 keeps the mean defined when no part is left. A root at
        // x = 0 that is also a part, with an arm at 9, gives (0 + 0 + 9) / 3 = 3.
        Vec3 sum = root->transform().position();
        float nearest = far(sum);
        int n = 1;
        for (const auto& part : trap.parts)
            if (const platform::SceneObject* p = part.get()) {
                const Vec3 at = p->transform().position();
                sum += at;
                nearest = std::min(nearest, far(at));
                ++n;
            }
        // The closest part decides, so a trap shows up once its arm is in range even if its post
        // is not.
        if (nearest <= sightMetres) s.traps.push_back({root, trap.kind, sum / static_cast<float>(n), nearest});
    }
    for (const auto& g : gates_)
        if (const platform::SceneObject* gate = g.get(); gate && !gate->isBeingDestroyed()) {
            const Vec3 at = gate->transform().position();
            if (far(at) <= sightMetres)
                s.gates.push_back({gate, at, static_cast<float>(gate->getComponent<SpeedChecker>()->speed)});
        }
    for (const auto& t : trucks_)
        if (const platform::SceneObject* truck = t.get()) {
            const Vec3 at = truck->transform().position();
            if (far(at) <= sightMetres) s.trucks.push_back({truck, at, level(truck->transform().forward())});
        }
    return s;
}

// Only level distances count, so height never separates two stretches. With no road the stretch
// stays -1.
RoadPlace NoviceEyes::place(const Vec3& point, int hint) const {
    RoadPlace best;
    float bestCost = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < road_.size(); ++i) {
        const RoadStretch& r = road_[i];
        const Vec3 d = point - r.middle;
        const float along = glm::dot(d, r.ahead), across = glm::dot(d, r.right());
        // Half a metre past the ends and three metres past the edges still count as on the
        // stretch, where the cost is at most 10 + 3 = 13, far below the 1000 added off it.
        const bool on = std::abs(along) <= r.halfLength + 0.5f && std::abs(across) <= r.halfWidth + 3;
        const float off = std::max(0.0f, std::abs(along) - r.halfLength);
        // On a stretch, the one whose middle line is nearest; stretches near the last
        // one win ties where a bend's stretches overlap.
        float cost = on ? std::abs(across) : 1000 + std::hypot(off, across);
        // With hint 5, stretches 6 and 20 both 1.00 off centre cost 1.01 and 1.15, so 6 wins; at
        // 0.80 off centre stretch 20 costs 0.95 and wins.
        if (hint >= 0) cost += 0.01f * static_cast<float>(std::abs(static_cast<int>(i) - hint));
        if (cost < bestCost) {
            bestCost = cost;
            best = {static_cast<int>(i), along, across};
        }
    }
    return best;
}

}  // namespace app
