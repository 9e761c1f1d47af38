/*
 * Turns a level's JSON list of pieces into a tree of scene objects with the road, hazards, gates,
 * finish, scenery and the autopilot's route. buildCourse feeds the pieces in order to a
 * CourseWriter, whose cursor z_ says how far along the course the next one goes; a piece adds its
 * objects there and may move the cursor on. Pieces also leave waypoints, which are sorted and
 * thinned only at the end. take() must come last, since road and scenery are sized from the final
 * cursor and the tree is moved out. Errors travel back as text, an empty string meaning success.
 */
#include "builder/courses.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "builder/scene_json.h"

namespace builder {

namespace {

// --- the course ---

constexpr float kRoadWidth = 12;
// Centre of a rail, just outside the road's half width of 6: a rail 0.4 wide fills 6.3 to 6.7, and
// the kerb inside it 5.3 to 6.3.
constexpr float kRailX = 6.5f;
constexpr float kLevelSpacing = 300;  // levels lie side by side along x
constexpr float kRunOff = 90;         // flat road after the finish line to brake on
// Speed the route goes back to after a jump; the run-up to one is 8 km/h faster.
constexpr float kCruiseKmh = 72;

// Colours as [r, g, b] arrays with parts from 0 to 1, in the form mesh() takes them.
struct Theme {
    json ground, road, rail, foliage, sky, horizon;
};

// A name other than "desert" or "dusk" gets the green default without an error, so a misspelt
// theme shows only in the look.
Theme themeNamed(const std::string& name) {
    if (name == "desert")
        return {{0.86, 0.74, 0.5}, {0.36, 0.35, 0.37}, {0.9, 0.45, 0.2},
                {0.55, 0.6, 0.3},  {0.3, 0.58, 0.92},  {0.98, 0.9, 0.78}};
    if (name == "dusk")
        return {{0.33, 0.5, 0.36}, {0.3, 0.3, 0.34}, {0.95, 0.8, 0.2},
                {0.2, 0.42, 0.3},  {0.24, 0.3, 0.6}, {0.98, 0.66, 0.5}};
    return {{0.45, 0.72, 0.33}, {0.34, 0.35, 0.38}, {0.95, 0.95, 0.95},
            {0.25, 0.55, 0.25}, {0.28, 0.55, 0.92}, {0.8, 0.9, 0.99}};
}

// Both coordinates are relative to the level's root, like those of the pieces.
struct Waypoint {
    float x, z;
    float kmh;  // negative: keep the speed in force
};

// Holds one level while it is being laid. Use a fresh writer for each level: the cursor, waypoints
// and tree carry over from piece to piece and are not reset.
class CourseWriter {
public:
    // Levels count from 1, so level 1 stands at x = 0 and level 3 at x = 600.
    CourseWriter(int level, const Theme& theme)
        : level_(level), theme_(theme), x0_(kLevelSpacing * static_cast<float>(level - 1)) {
        root_ = obj(fmt::format("Level{}", level), {x0_, 0, 0});
    }

    // Returns an error for an unknown or malformed piece.
    std::string piece(const json& p, const std::string& where) {
        if (!p.is_array() || p.empty() || !p[0].is_string()) return where + ": expected [kind, values...]";
        const std::string kind = p[0];
        // Reads an optional value. A missing or non-numeric one quietly takes the default:
        // ["jump", 2] is 2 high and 10 long, and ["gate", "fast"] is a gate for 50.
        auto num = [&](std::size_t i, float fallback) {
            return p.size() > i && p[i].is_number() ? p[i].get<float>() : fallback;
        };
        if (kind == "road") return road(num(1, 40));
        if (kind == "gate") return gate(num(1, 50));
        if (kind == "jump") return jump(num(1, 1.2f), num(2, 10));
        if (kind == "arm") return arm(num(1, -3));
        if (kind == "blade") return blade(num(1, 3.5f));
        if (kind == "log") return log(num(1, 0));
        if (kind == "pendulum") return pendulum(num(1, 3));
        if (kind == "spinner") return spinner(num(1, -3));
        if (kind == "spikes") return spikes(num(1, 3.5f));
        if (kind == "traffic") return traffic(num(1, 0.6f));
        if (kind == "finish") return finish();
        // The one piece whose first value is a word, so its length is the second: ["zone", "cam",
        // 30].
        if (kind == "zone")
            return zone(p.size() > 1 && p[1].is_string() ? p[1].get<std::string>() : "scene", num(2, 40));
        return where +
               ": expected a piece kind (road, gate, jump, arm, blade, log, pendulum, spinner, spikes, traffic, "
               "finish, zone), not \"" +
               kind + "\"";
    }

    // Adds what needs the finished length, then hands the tree over. courseLength receives the
    // finish line's z, while the local length also includes the run-off behind it.
    json take(float& courseLength, json& endingPoint) {
        const float length = z_;
        // The road, its rails and the ground under the whole course and its run-off.
        json& road = child(root_, obj("Road", {0, -0.5, length / 2 - 20}));
        // Centred at length / 2 - 20 and 40 longer than the course, the road reaches from z = -40
        // to the end of the run-off. It is 1 thick with its centre at -0.5, which puts the driving
        // surface at y = 0.
        add(road, mesh("box", {kRoadWidth, 1, length + 40}, theme_.road, "matte", false));
        add(road, boxCollider({kRoadWidth, 1, length + 40}));
        for (float side : {-1.0f, 1.0f}) {
            json& rail = child(root_, obj(side < 0 ? "RailLeft" : "RailRight", {side * kRailX, 0.35, length / 2 - 20}));
            add(rail, mesh("box", {0.4, 0.7, length + 40}, theme_.rail));
            add(rail, boxCollider({0.4, 0.7, length + 40}));
            // Red and white kerb blocks along the edge, as on a race track.
            json kerb = obj(side < 0 ? "KerbLeft" : "KerbRight", {side * (kRailX - 0.7f), 0.02, 0});
            // A block every 4 m, counted from -18: the one at -18 is number 0 and red, the one at
            // -14 is number 1 and white.
            for (float z = -18; z < length + 18; z += 4) {
                json& block = child(kerb, obj(fmt::format("K{}", kerb["children"].size()), {0, 0, z}));
                const bool red = static_cast<int>((z + 18) / 4) % 2 == 0;
                add(block,
                    mesh("box", {1.0, 0.04, 4}, red ? json{0.85, 0.15, 0.15} : json{0.97, 0.97, 0.97}, "matte", false));
            }
            root_["children"].push_back(kerb);
        }
        for (float offset : {0.0f}) {
            json& line = child(root_, obj("CentreLine", {offset, 0.01, length / 2 - 20}));
            add(line, mesh("box", {0.25, 0.02, length + 40}, {0.98, 0.92, 0.5}, "matte", false));
        }
        // Lies 0.06 below the road's surface so that the two do not flicker through each other.
        // The collider is shifted down by half its thickness to bring its top level with the
        // plane.
        json& ground = child(root_, obj("Ground", {0, -0.06, length / 2}));
        add(ground, mesh("plane", {500, 1, length + 500}, theme_.ground, "matte", false));
        add(ground, boxCollider({500, 1, length + 500}, false, {0, -0.5, 0}));
        trees(length);
        hills(length);
        route();
        // Still 0 if no finish was laid, which is how buildCourse notices a missing one.
        courseLength = finishZ_;
        // The end wall is returned on its own and not as a child of the level, so it has to carry
        // the level's x offset itself.
        endingPoint = obj(fmt::format("End{}", level_), {x0_, 0, length + 15});
        add(endingPoint, mesh("box", {kRoadWidth, 2.5, 1}, {0.9, 0.2, 0.2}));
        add(endingPoint, boxCollider({kRoadWidth, 2.5, 1}));
        // Leaves root_ emptied, so take() can be called only once.
        return std::move(root_);
    }

    float originX() const { return x0_; }

private:
    std::string road(float length) {
        // The message leaves out where the piece is; buildCourse puts that in front.
        if (!(length > 0)) return "a road needs a length above 0";
        // A waypoint every 15 m that leaves the speed alone: a 40 m road gives points at 0, 15 and
        // 30 m from its start.
        for (float s = 0; s < length; s += 15) waypoint(0, z_ + s, -1);
        z_ += length;
        return "";
    }

    std::string gate(float kmh) {
        // Gather speed well before the gate: it stops a car that is not faster.
        hintBack(40, kmh + 28);
        json& g = child(root_, obj("Gate", {0, 0, z_}));
        // The checker gets whole km/h, with any fraction cut off, while the hint above uses the
        // exact number.
        add(g, {{"type", "SpeedChecker"}, {"speed", static_cast<int>(kmh)}});
        // A trigger 4 high centred at 2, so it stands on the road and spans its full width.
        add(g, boxCollider({kRoadWidth, 4, 1}, true, {0, 2, 0}));
        for (float side : {-1.0f, 1.0f}) {
            json& post = child(g, obj(side < 0 ? "PostL" : "PostR", {side * (kRailX + 0.6f), 2.2, 0}));
            add(post, mesh("box", {0.5, 4.4, 0.5}, {0.95, 0.75, 0.1}));
        }
        json& banner = child(g, obj("Banner", {0, 4.6, 0}));
        add(banner, mesh("box", {kRoadWidth + 2, 0.7, 0.3}, {0.95, 0.3, 0.15}));
        z_ += 2;
        return "";
    }

    std::string jump(float height, float length) {
        if (!(height > 0) || !(length > 0)) return "a jump needs a height and a length above 0";
        hintBack(25, kCruiseKmh + 8);
        // Half the height up and half the length on, so the wedge rests on the road and begins at
        // the cursor. It is 8 wide, leaving 2 m free on either side.
        json& ramp = child(root_, obj("Ramp", {0, height / 2, z_ + length / 2}));
        add(ramp, mesh("wedge", {8, height, length}, {0.95, 0.55, 0.15}));
        add(ramp, {{"type", "ConvexHullCollider"}});
        z_ += length + 28;  // the flight
        // The landing point. With the default length it lies 38 m past the ramp's foot.
        waypoint(0, z_, kCruiseKmh);
        return "";
    }

    // A beam on a post that swings across one half of the road, a weight bobbing on it.
    std::string arm(float side) {
        // Only the sign of side matters for the placing: the post stands at x = 8 or -8, and 0
        // counts as left.
        json a = obj("Arm", {side > 0 ? kRailX + 1.5f : -kRailX - 1.5f, 0, z_});
        add(a, {{"type", "DT_01CS"}});
        // Direction from the post towards the road. The 6.8 m beam starts at the pivot, so from x
        // = 8 its tip reaches 1.2 when it points straight across.
        const float reach = side > 0 ? -1.0f : 1.0f;
        // Track paths spell out the names of the children built below, so renaming Pivot, Beam or
        // Weight means changing the track as well. First and last keys agree, so a repeat shows no
        // jump.
        add(a, {{"type", "AnimationPlayer"},
                {"clips",
                 {clip("arm", 3, 0,
                       {track("Pivot", "rotation",
                              {{0, {0, -55 * reach, 0}}, {1.5, {0, 55 * reach, 0}}, {3, {0, -55 * reach, 0}}})}),
                  clip("trunk", 2, 1,
                       {track("Pivot/Beam/Weight", "position",
                              {{0, {reach * 2.5f, -0.2, 0}},
                               {1, {reach * 2.5f, -0.8, 0}},
                               {2, {reach * 2.5f, -0.2, 0}}})})}}});
        // child() gives a reference into its parent's array of children, which adding a sibling
        // may move. Finish with one child before adding the next to the same parent.
        json& post = child(a, obj("Post", {0, 1.4, 0}));
        add(post, mesh("cylinder", {0.6, 2.8, 0.6}, {0.4, 0.4, 0.45}));
        json& pivot = child(a, obj("Pivot", {0, 1.1, 0}));
        json& beam = child(pivot, obj("Beam", {reach * 3.4f, 0, 0}));
        add(beam, mesh("box", {6.8, 0.5, 0.5}, {0.9, 0.15, 0.15}));
        add(beam, kinematic());
        add(beam, boxCollider({6.8, 0.5, 0.5}));
        json& weight = child(beam, obj("Weight", {reach * 2.5f, -0.2, 0}));
        add(weight, mesh("box", {0.8, 0.8, 0.8}, {0.2, 0.2, 0.22}));
        root_["children"].push_back(a);
        dodge(side);
        return "";
    }

    // A spinning saw blade standing beside the line, its collider turning with it.
    std::string blade(float x) {
        json b = obj("Blade", {x, 0, z_});
        add(b, {{"type", "DT_04CS"}});
        // One set of keys for both clips: the disc that is seen and the collider that hits are
        // separate objects and must turn together.
        const json spin = {{0, {0, 0, 0}}, {0.5, {180, 0, 0}}, {1, {360, 0, 0}}};
        add(b, {{"type", "AnimationPlayer"},
                {"clips",
                 {clip("blade_col1", 1, 1, {track("Collider", "rotation", spin)}),
                  clip("blade1", 1, 0, {track("Disc", "rotation", spin)})}}});
        json& disc = child(b, obj("Disc", {0, 1.3, 0}));
        // The tilt that stands the cylinder on edge sits on a child of its own, because the clip
        // writes Disc's rotation and would overwrite it there.
        json& discShape = child(disc, obj("Shape", {0, 0, 0}, {0, 0, 90}));
        add(discShape, mesh("cylinder", {2.6, 0.15, 2.6}, {0.8, 0.82, 0.86}, "glossy"));
        json& collider = child(b, obj("Collider", {0, 1.3, 0}));
        add(collider, kinematic());
        add(collider, boxCollider({0.3, 2.4, 2.4}));
        json& housing = child(b, obj("Housing", {0, 0.15, 0}));
        add(housing, mesh("box", {0.8, 0.3, 2.8}, {0.25, 0.25, 0.28}));
        root_["children"].push_back(b);
        dodge(x);
        return "";
    }

    // A log barrier over one half of the road that rises and falls.
    std::string log(float side) {
        // Only the sign of side is used, and 0 counts as right. The log is 5.6 long, so at x = 3
        // it blocks 0.2 to 5.8 and leaves the other half free.
        const float x = side >= 0 ? 3.0f : -3.0f;
        json l = obj("Log", {x, 0, z_});
        add(l, {{"type", "DT_03CS"}});
        // Rises in the first second, stays up until 3.2 and is down again at 4. The collider's
        // underside is then 0.25 above the road when low and 3.75 when raised. Trunk and collider
        // share the keys so that they stay together.
        const json lift = {{0, {0, 0.7, 0}}, {1, {0, 4.2, 0}}, {3.2, {0, 4.2, 0}}, {4, {0, 0.7, 0}}};
        add(l, {{"type", "AnimationPlayer"},
                {"clips",
                 {clip("trunk_col2", 4, 1, {track("Collider", "position", lift)}),
                  clip("trunk2", 4, 0, {track("Trunk", "position", lift)})}}});
        json& trunk = child(l, obj("Trunk", {0, 0.7, 0}));
        json& shape = child(trunk, obj("Shape", {0, 0, 0}, {0, 0, 90}));
        add(shape, mesh("cylinder", {1.0, 5.6, 1.0}, {0.55, 0.35, 0.2}));
        json& collider = child(l, obj("Collider", {0, 0.7, 0}));
        add(collider, kinematic());
        add(collider, boxCollider({5.6, 0.9, 0.9}));
        // Stands at the log's outer end, away from the middle of the road. It has no collider.
        json& tower = child(l, obj("Tower", {x > 0 ? 3.3f : -3.3f, 2.5, 0}));
        add(tower, mesh("box", {0.8, 5, 0.8}, {0.45, 0.3, 0.18}));
        root_["children"].push_back(l);
        dodge(x);
        return "";
    }

    // A blade hanging from a gantry, swinging across one side of the road.
    std::string pendulum(float x) {
        json p = obj("Pendulum", {x, 0, z_});
        add(p, {{"type", "DT_05CS"}});
        add(p, {{"type", "AnimationPlayer"},
                {"clips",
                 {clip("blade2", 2.4f, 0,
                       {track("Pivot", "rotation", {{0, {0, 0, -50}}, {1.2, {0, 0, 50}}, {2.4, {0, 0, -50}}})})}}});
        json& beam = child(p, obj("Gantry", {0, 6.4, 0}));
        add(beam, mesh("box", {5, 0.4, 0.4}, {0.3, 0.3, 0.35}));
        // The blade hangs 5.3 below this point at 6.2, so its centre passes 0.9 above the road. At
        // the full 50 degrees it is about 4.1 m to the side and 2.8 m up; hung at x = 3 it sweeps
        // from about -1.1 to 7.1.
        json& pivot = child(p, obj("Pivot", {0, 6.2, 0}));
        json& rod = child(pivot, obj("Rod", {0, -2.6, 0}));
        add(rod, mesh("box", {0.12, 5, 0.12}, {0.5, 0.5, 0.55}));
        json& blade = child(pivot, obj("Blade", {0, -5.3, 0}));
        // Of the gantry, rod and blade only the blade has a collider.
        add(blade, mesh("box", {0.25, 1.4, 2.4}, {0.85, 0.86, 0.9}, "glossy"));
        add(blade, kinematic());
        add(blade, boxCollider({0.25, 1.4, 2.4}));
        root_["children"].push_back(p);
        dodge(x);
        return "";
    }

    // A turnstile bar that spins once something has set it going.
    std::string spinner(float x) {
        json s = obj("Spinner", {x, 0, z_});
        add(s, {{"type", "DT_02CS"}});
        add(s,
            {{"type", "AnimationPlayer"},
             {"playOnStart", "spin"},
             {"clips",
              {clip("spin", 4, 0, {track("Bar", "rotation", {{0, {0, 0, 0}}, {2, {0, 180, 0}}, {4, {0, 360, 0}}})})}}});
        json& hub = child(s, obj("Hub", {0, 0.6, 0}));
        add(hub, mesh("cylinder", {0.7, 1.2, 0.7}, {0.3, 0.3, 0.35}));
        json& bar = child(s, obj("Bar", {0, 0.9, 0}));
        add(bar, mesh("box", {4.6, 0.4, 0.4}, {0.95, 0.85, 0.1}));
        add(bar, kinematic());
        // Turning about its middle, the bar reaches 2.3 m each way: at the default x = -3 it
        // covers -5.3 to -0.7 when it lies across the road.
        add(bar, boxCollider({4.6, 0.4, 0.4}));
        root_["children"].push_back(s);
        dodge(x);
        return "";
    }

    // Spikes that shoot up when anything enters the zone before them.
    std::string spikes(float x) {
        json trap = obj("SpikeTrap", {0, 0, z_});
        add(trap, {{"type", "DT_06CS"}});
        // The trigger spans the whole road and starts the trap whichever side the car is on; only
        // the spikes themselves keep to one side.
        add(trap, boxCollider({kRoadWidth, 3, 4}, true, {0, 1.5, 0}));
        // Starts sunk: at y = -0.9 the 0.9 high collider tops out at -0.45, below the road. Raised
        // to 0.25 it stands 0.7 above it.
        json field = obj("Spikes", {x, -0.9, 9});
        field["tag"] = "spikes";
        // The empty track path means the animated object itself. Its keys replace the whole
        // position, so they have to repeat the x and the 9 given above. The clip plays once: up
        // within 0.2 s, held until 1.6, down at 2.2.
        add(field,
            {{"type", "AnimationPlayer"},
             {"clips",
              {{{"name", "spikes"},
                {"length", 2.2},
                {"wrapMode", "once"},
                {"tracks",
                 {track("", "position",
                        {{0, {x, -0.9, 9}}, {0.2, {x, 0.25, 9}}, {1.6, {x, 0.25, 9}}, {2.2, {x, -0.9, 9}}})}}}}}});
        add(field, kinematic());
        add(field, boxCollider({4, 0.9, 3}));
        for (int i = 0; i < 6; ++i) {
            json& spike = child(
                field, obj(fmt::format("Spike{}", i), {-1.6f + 0.64f * static_cast<float>(i), 0.1, 0}, {0, 45, 0}));
            add(spike, mesh("box", {0.25, 0.9, 0.25}, {0.75, 0.75, 0.8}, "glossy"));
        }
        child(trap, field);
        root_["children"].push_back(trap);
        // The longer span keeps the car on the free side until 8.4 m past the trap, as the spikes
        // are 9 m ahead of it. dodge moves the cursor 4 m and the next line another 4, so a piece
        // laid straight after starts before the spikes.
        dodge(x, 14);
        z_ += 4;
        return "";
    }

    // A truck on its own lane beside the course, driving to the lane's end and back.
    std::string traffic(float speed) {
        constexpr float laneX = -10;
        constexpr float laneLength = 90;
        // The lane runs 90 m alongside whatever is laid next: the cursor does not move and the
        // route gets no waypoints.
        json lane = obj("TrafficLane", {laneX, 0, z_});
        json& strip = child(lane, obj("Strip", {0, -0.45, laneLength / 2}));
        add(strip, mesh("box", {5, 1, laneLength + 10}, theme_.road, "matte", false));
        json& truck = child(lane, obj("Truck", {0, 1.1, 0}));
        add(truck, {{"type", "Traffic"}, {"speed", speed}});
        add(truck, kinematic());
        add(truck, boxCollider({2.2, 2.2, 5}));
        add(truck, mesh("box", {2.2, 2.2, 5}, {0.2, 0.45, 0.85}));
        json& cab = child(truck, obj("Cab", {0, 0.2, 2.9}));
        add(cab, mesh("box", {2.2, 1.8, 1}, {0.9, 0.9, 0.92}));
        // A trigger at the far end, with the tag "repos" to tell it from other triggers.
        json& end = child(lane, obj("LaneEnd", {0, 1, laneLength}));
        end["tag"] = "repos";
        add(end, boxCollider({5, 4, 2}, true));
        root_["children"].push_back(lane);
        return "";
    }

    std::string finish() {
        hintBack(30, 55);
        // The cursor then jumps to 90 m past this line, so the road and rails built in take()
        // cover the braking distance.
        finishZ_ = z_ + 5;
        json f = obj("Finish", {0, 0, finishZ_});
        // The path must match the names used here, Level, Finish and Confetti; the level's root
        // has to be placed under an object called "Levels".
        add(f, {{"type", "McompChecker"}, {"confetti", fmt::format("Levels/Level{}/Finish/Confetti", level_)}});
        add(f, boxCollider({kRoadWidth, 4, 4}, true, {0, 2, 0}));
        for (float side : {-1.0f, 1.0f}) {
            json& post = child(f, obj(side < 0 ? "PostL" : "PostR", {side * (kRailX + 0.6f), 2.6, 0}));
            add(post, mesh("box", {0.6, 5.2, 0.6}, {0.95, 0.95, 0.95}));
        }
        // Fourteen tiles 1 m wide, centred from -6.5 to 6.5, fill the gap between the two posts in
        // alternating white and black.
        for (int i = 0; i < 14; ++i) {
            json& tile = child(f, obj(fmt::format("Check{}", i), {-6.5f + static_cast<float>(i), 5.4, 0}));
            add(tile, mesh("box", {1, 0.8, 0.3}, i % 2 ? json{0.1, 0.1, 0.1} : json{0.97, 0.97, 0.97}));
        }
        json confetti = obj("Confetti", {0, 5.5, 0}, {-90, 0, 0});
        // Starts switched off, so nothing is thrown until it is made active.
        confetti["active"] = false;
        add(confetti, {{"type", "ParticleEmitter"},
                       {"rate", 120},
                       {"burst", 160},
                       {"lifetime", 2.5},
                       {"speed", 9},
                       {"spreadAngle", 50},
                       {"gravity", {0, -6, 0}},
                       {"drag", 0.8},
                       {"palette", {{1, 0.3, 0.3}, {1, 0.85, 0.2}, {0.3, 0.8, 1}, {0.5, 1, 0.4}, {0.9, 0.4, 1}}},
                       {"startSize", 0.3},
                       {"endSize", 0.3},
                       {"additive", false},
                       {"soft", false}});
        f["children"].push_back(confetti);
        root_["children"].push_back(f);
        z_ = finishZ_ + kRunOff;
        return "";
    }

    // A slow-motion zone over the last `back` metres laid (the jump just before it):
    // "scene" eases into a one-shot slow-motion shot, "cam" keeps slow motion while the
    // car is inside. Both take the player's car and the main camera's two views.
    std::string zone(const std::string& kind, float back) {
        if (kind != "scene" && kind != "cam") return "a zone is \"scene\" or \"cam\", not \"" + kind + "\"";
        // Also refuses a zone that would begin before the start of the course.
        if (!(back > 0) || back > z_) return "a zone needs a length above 0 that lies on the course laid so far";
        // Looks back from the cursor, so a zone is listed after the piece it covers. A default
        // jump at 60 moves the cursor to 98; a 40 m zone then spans 58 to 98 with its centre at
        // 78. The cursor stays where it is.
        json z = obj(kind == "scene" ? "SlowShot" : "SlowZone", {0, 0, z_ - back / 2});
        add(z, {{"type", kind == "scene" ? "SceneSlower" : "CamSlower"},
                {"SMCam", "MainCamera"},
                {"chaseCam", "MainCamera"}});
        add(z, boxCollider({kRoadWidth, 10, back}, true, {0, 5, 0}));
        root_["children"].push_back(z);
        return "";
    }

    // The autopilot keeps to the other half of the road past a hazard on one side.
    void dodge(float side, float span = 10) {
        // For a hazard at -3 with the cursor at 100 and a span of 10, the route gets x = 3 at z =
        // 90, 100 and 106, and the cursor goes on to 104.
        const float x = side > 0 ? -3.0f : 3.0f;
        // A hazard within half a metre of the middle has no free half to prefer: no waypoints are
        // added and the cursor stays put.
        if (std::abs(side) < 0.5f) return;
        waypoint(x, z_ - span, -1);
        waypoint(x, z_, -1);
        waypoint(x, z_ + span * 0.6f, -1);
        z_ += 4;
    }

    // From `distance` before here on, hold `kmh`.
    void hintBack(float distance, float kmh) { waypoint(0, z_ - distance, kmh); }

    void waypoint(float x, float z, float kmh) { waypoints_.push_back({x, z, kmh}); }

    void route() {
        // Hints are laid backwards from the cursor, so the list is out of order: a gate at 60 adds
        // a point at 20 after the road's points at 30 and 45. The sort is stable so that points at
        // the same z keep the order they were laid in.
        std::stable_sort(waypoints_.begin(), waypoints_.end(),
                         [](const Waypoint& a, const Waypoint& b) { return a.z < b.z; });
        // Keep a dodge's sideways points: drop only centre points that fall inside one.
        std::vector<Waypoint> kept;
        for (const Waypoint& w : waypoints_) {
            bool shadowed = false;
            // Only points without a speed can be dropped. A speed hint stays even inside a dodge,
            // since losing it would leave the car at the wrong speed for a gate or jump.
            if (w.x == 0 && w.kmh < 0)
                for (const Waypoint& o : waypoints_)
                    if (o.x != 0 && std::abs(o.z - w.z) < 7) shadowed = true;
            // Points in the first 4 m are left out too, and so are hints that fall before the
            // start: a gate's hint lies 40 m back, so it survives only if the gate is more than 44
            // m along.
            if (!shadowed && w.z > 4) kept.push_back(w);
        }
        json r = obj("Route");
        add(r, {{"type", "WaypointContainer"}});
        int i = 0;
        for (const Waypoint& w : kept) {
            // Numbered after the thinning, so the names run W0, W1, W2 without gaps.
            json& p = child(r, obj(fmt::format("W{}", i++), {w.x, 0.5, w.z}));
            if (w.kmh >= 0) add(p, {{"type", "WaypointSpeed"}, {"kmh", w.kmh}});
        }
        root_["children"].push_back(r);
    }

    void trees(float length) {
        // Deterministic scatter, so the scene file is the same on every build.
        std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(level_);
        auto rnd = [&state] {
            // Unsigned arithmetic wraps around by definition, so the sequence is the same on each
            // platform. The seed takes in the level number, which gives each level its own
            // scatter.
            state = state * 1664525u + 1013904223u;
            // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0
            // and stays below 1.
            return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        };
        json decor = obj("Decor");
        for (float z = -10; z < length + 40; z += 22) {
            for (float side : {-1.0f, 1.0f}) {
                // Each tree draws three numbers in a fixed order: x, height, z. An extra draw, or
                // another order, would shift the trees that follow. x lands 16 to 46 m from the
                // middle, clear of the road.
                const float x = side * (16 + rnd() * 30);
                const float h = 3 + rnd() * 3;
                json& tree = child(decor, obj(fmt::format("Tree{}", decor["children"].size()), {x, 0, z + rnd() * 10}));
                // Half the tree's height with its centre at a quarter of it, so the trunk stands
                // on the ground and its top ends inside the crown.
                json& trunkPart = child(tree, obj("Trunk", {0, h * 0.25f, 0}));
                add(trunkPart, mesh("cylinder", {0.5, h * 0.5f, 0.5}, {0.45, 0.3, 0.2}));
                json& crown = child(tree, obj("Crown", {0, h * 0.7f, 0}));
                add(crown, mesh("sphere", {h * 0.7f, h * 0.8f, h * 0.7f}, theme_.foliage, "matte", true));
            }
        }
        root_["children"].push_back(decor);
    }

    // Low rounded hills far off on both sides, so the horizon is not a flat line.
    void hills(float length) {
        json range = obj("Hills");
        // A pair every 140 m from z = -60 on; a course of 500 gets six pairs.
        for (int i = 0; i * 140.0f < length + 300; ++i) {
            for (float side : {-1.0f, 1.0f}) {
                // Size and distance vary by remainders instead of random draws. For i = 2 on the
                // right: (74 + 11) % 60 = 25 gives a size of 115, and 106 % 40 = 26 puts the hill
                // 136 m out. Its centre is at ground height, so only the upper half shows.
                const float size = 90 + static_cast<float>((i * 37 + (side > 0 ? 11 : 0)) % 60);
                json& hill = child(range, obj(fmt::format("Hill{}", range["children"].size()),
                                              {side * (110 + static_cast<float>((i * 53) % 40)), 0,
                                               -60 + 140.0f * static_cast<float>(i)}));
                add(hill, mesh("sphere", {size, size * 0.45f, size}, theme_.foliage, "matte", false));
            }
        }
        root_["children"].push_back(range);
    }

    int level_;
    Theme theme_;
    float x0_;
    // The cursor: metres from the level's start to where the next piece goes.
    float z_ = 0;
    float finishZ_ = 0;
    json root_;
    // In the order they were laid, which is not the order along the road until route() sorts them.
    std::vector<Waypoint> waypoints_;
};

}  // namespace

// Returns an empty string on success. level must have a "pieces" entry, because looking up a
// missing key in a const json is undefined. When a piece fails, out has not been touched.
std::string buildCourse(int number, const json& level, const std::string& where, Course& out) {
    CourseWriter writer(number, themeNamed(level.value("theme", "meadow")));
    for (std::size_t k = 0; k < level["pieces"].size(); ++k) {
        const std::string problem = writer.piece(level["pieces"][k], fmt::format("{}.pieces[{}]", where, k));
        // Some messages already begin with where and others are bare. Only the bare ones get the
        // prefix, as in "levels[2].pieces[3]: a road needs a length above 0".
        if (!problem.empty())
            return problem.rfind(where, 0) == 0 ? problem : fmt::format("{}.pieces[{}]: {}", where, k, problem);
    }
    out.root = writer.take(out.length, out.ending);
    out.originX = writer.originX();
    if (out.length <= 0) return where + ".pieces: expected a \"finish\" piece";
    return "";
}

}  // namespace builder
