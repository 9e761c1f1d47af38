#pragma once
// What a new player sees of a course: the road's edges and direction, and the traps,
// speed gates and traffic near the car. It has no route and no plan of the course;
// each moment's sight is kept so the player can act on what it saw a moment ago.
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
class Engine;
class SceneObject;
}  // namespace platform

namespace app {

// One straight stretch of road as its collider lies: the middle of its top face, the
// way it runs, and how far its edges and its ends are from that middle.
struct RoadStretch {
    platform::Vec3 middle{0, 0, 0};
    platform::Vec3 ahead{0, 0, 1};  // level, unit length
    float halfWidth = 0;
    float halfLength = 0;
    float climb = 0;  // metres up per metre along
    platform::Vec3 right() const { return {ahead.z, 0, -ahead.x}; }
};

// Where a thing is across and along the road, seen from one stretch.
struct RoadPlace {
    int stretch = -1;
    float along = 0;   // from the stretch's middle
    float across = 0;  // right of the road's middle line
};

// A trap, by the course piece it is (arm, blade, log, pendulum, spinner, spikes).
struct SeenTrap {
    const platform::SceneObject* id = nullptr;
    std::string kind;
    platform::Vec3 at{0, 0, 0};  // the middle of its post and its moving parts
    float nearest = 0;           // metres from the car to its closest part
};

struct SeenGate {
    const platform::SceneObject* id = nullptr;
    platform::Vec3 at{0, 0, 0};
    float kmh = 0;  // the speed it lets through
};

struct SeenTruck {
    const platform::SceneObject* id = nullptr;
    platform::Vec3 at{0, 0, 0};
    platform::Vec3 heading{0, 0, 1};
};

// One moment as the player saw it.
struct Sight {
    double time = 0;  // unscaled seconds: a person's reaction runs on the clock on the wall
    platform::Vec3 car{0, 0, 0};
    platform::Quat carRotation{1, 0, 0, 0};
    float kmh = 0;
    float nitro = 0;
    std::vector<SeenTrap> traps;
    std::vector<SeenGate> gates;
    std::vector<SeenTruck> trucks;
};

// The eyes: what is on the course is gathered once when the course is there, and each
// moment only what lies within sight of the car is seen.
class NoviceEyes {
public:
    // Looks for the course of the active scene; false while it has none.
    bool gather(platform::Engine& engine);
    bool ready() const { return !road_.empty(); }
    // What is within `sightMetres` of the car at `car`.
    Sight look(double time, const platform::Vec3& car, const platform::Quat& rotation, float kmh, float nitro,
               float sightMetres) const;
    const std::vector<RoadStretch>& road() const { return road_; }
    // The stretch `point` lies on (or beside), searched near `hint` first.
    RoadPlace place(const platform::Vec3& point, int hint = -1) const;
    // The trap kind of an object's components, empty when it is no trap.
    static std::string trapKind(const platform::SceneObject& object);

private:
    struct Trap {
        platform::Handle<platform::SceneObject> root;
        std::vector<platform::Handle<platform::SceneObject>> parts;
        std::string kind;
    };
    std::vector<RoadStretch> road_;
    std::vector<Trap> traps_;
    std::vector<platform::Handle<platform::SceneObject>> gates_, trucks_;
};

}  // namespace app
