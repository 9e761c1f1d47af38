/*
 * Builds the whole gameplay scene as JSON from a list of level descriptions. For each level a
 * CourseWriter walks its pieces along z, placing objects and collecting waypoints for the
 * autopilot, and take() then adds the road, the scenery and the route to fit the final length.
 * buildGameplayScene gathers these results with the cars, the display and the manager objects.
 * Components refer to other objects by path strings such as "Canvas/Pause", so a renamed object
 * needs the same change wherever its path is written. The first problem found leaves an error text
 * and a null scene.
 */
#include "app/course_builder.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "state/keys.h"

namespace app {

using nlohmann::json;

namespace {

// --- small makers of scene-file objects ---

json obj(const std::string& name, json pos = {0, 0, 0}, json rot = {0, 0, 0}) {
    // The components and children arrays are made at once, even when they stay empty, so that
    // add() and child() can push without testing for them.
    return {{"name", name},
            {"position", pos},
            {"rotation", rot},
            {"components", json::array()},
            {"children", json::array()}};
}
json& add(json& o, json component) {
    o["components"].push_back(std::move(component));
    return o;
}
// The returned reference points into the parent's children array. Another push to the same parent
// may move that array and leave the reference dangling, so callers finish with one child before
// they add its sibling.
json& child(json& parent, json c) {
    parent["children"].push_back(std::move(c));
    return parent["children"].back();
}
json mesh(const std::string& primitive, json size, json color, const std::string& material = "matte",
          bool shadows = true) {
    return {{"type", "MeshFilter"}, {"primitive", primitive}, {"size", size},
            {"color", color},       {"material", material},   {"castShadows", shadows}};
}
// The center is an offset in the object's own space. Triggers use it to stand on the road while
// their object stays at height 0: a height of 4 with a center of 2 spans 0 to 4.
json boxCollider(json size, bool trigger = false, json center = {0, 0, 0}) {
    return {{"type", "BoxCollider"}, {"size", size}, {"isTrigger", trigger}, {"center", center}};
}
// Given to the obstacle parts that clips move and to the truck. A kinematic body follows its
// object's movement and pushes others without being pushed back by them.
json kinematic() { return {{"type", "RigidBody"}, {"isKinematic", true}, {"mass", 500}}; }
// The clip always loops, so its last key should equal the first or the motion jumps. Spikes need a
// single play and write their clip out by hand.
json clip(const std::string& name, float length, int layer, json tracks) {
    return {{"name", name}, {"length", length}, {"layer", layer}, {"wrapMode", "loop"}, {"tracks", tracks}};
}
json track(const std::string& path, const std::string& property, json keys) {
    json t = {{"property", property}, {"keys", keys}};
    // With an empty path the key is left out altogether. The spikes use this form for a clip that
    // moves the object holding the player and not one of its children.
    if (!path.empty()) t["path"] = path;
    return t;
}

// --- the course ---

constexpr float kRoadWidth = 12;
// The rails are 0.4 wide and centred here, so the right one spans 6.3 to 6.7, just outside the
// road's edge at 6.
constexpr float kRailX = 6.5f;
// Level 1 has its origin at x 0 and level 3 at x 600. Pieces are placed relative to their level's
// root, while start and ending points get the offset themselves.
constexpr float kLevelSpacing = 300;  // levels lie side by side along x
constexpr float kRunOff = 90;         // flat road after the finish line to brake on
constexpr float kCruiseKmh = 72;

// themeNamed fills these by position, so a change of order here has to be repeated in its rows.
struct Theme {
    json ground, road, rail, foliage, sky, horizon;
};

// An unrecognised name is not an error: it gets the last set of colours, as "meadow", the default
// theme, does.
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

// The position is relative to the level's root, whose x offset is not included.
struct Waypoint {
    float x, z;
    float kmh;  // negative: keep the speed in force
};

// Builds one level. z_ is a cursor: most pieces place themselves at it and move it on, so the
// order of the calls is the order along the road. Call piece() for the pieces first and take()
// once at the end, because take() reads the final cursor and moves the root object out.
class CourseWriter {
public:
    CourseWriter(int level, const Theme& theme)
        : level_(level), theme_(theme), x0_(kLevelSpacing * static_cast<float>(level - 1)) {
        root_ = obj(fmt::format("Level{}", level), {x0_, 0, 0});
    }

    // Returns an error for an unknown or malformed piece.
    std::string piece(const json& p, const std::string& where) {
        if (!p.is_array() || p.empty() || !p[0].is_string()) return where + ": expected [kind, values...]";
        const std::string kind = p[0];
        // A value that is missing or not a number takes the fallback without a complaint. ["jump",
        // 2] becomes a jump of height 2 and length 10.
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
        return where +
               ": expected a piece kind (road, gate, jump, arm, blade, log, pendulum, spinner, spikes, traffic, "
               "finish), not \"" +
               kind + "\"";
    }

    json take(float& courseLength, json& endingPoint) {
        // The length includes the run-off, while courseLength is the distance to the finish. A
        // road of 40 followed by a finish puts the finish at 45 and the length at 135.
        const float length = z_;
        // The road, its rails and the ground under the whole course and its run-off.
        json& road = child(root_, obj("Road", {0, -0.5, length / 2 - 20}));
        add(road, mesh("box", {kRoadWidth, 1, length + 40}, theme_.road, "matte", false));
        add(road, boxCollider({kRoadWidth, 1, length + 40}));
        for (float side : {-1.0f, 1.0f}) {
            json& rail = child(root_, obj(side < 0 ? "RailLeft" : "RailRight", {side * kRailX, 0.35, length / 2 - 20}));
            add(rail, mesh("box", {0.4, 0.7, length + 40}, theme_.rail));
            add(rail, boxCollider({0.4, 0.7, length + 40}));
            // Red and white kerb blocks along the edge, as on a race track.
            json kerb = obj(side < 0 ? "KerbLeft" : "KerbRight", {side * (kRailX - 0.7f), 0.02, 0});
            // Blocks are 4 long and 4 apart, so they join without gaps, and the block's number
            // decides its colour: z -18 gives 0 and red, z -14 gives 1 and white. They have a mesh
            // and no collider, so wheels do not feel them.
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
        // The drawn plane lies 0.06 below the road surface, so the two do not coincide where they
        // overlap. The collider is 1 thick and shifted down by half, which puts its top exactly on
        // that plane.
        json& ground = child(root_, obj("Ground", {0, -0.06, length / 2}));
        add(ground, mesh("plane", {500, 1, length + 500}, theme_.ground, "matte", false));
        add(ground, boxCollider({500, 1, length + 500}, false, {0, -0.5, 0}));
        trees(length);
        hills(length);
        route();
        courseLength = finishZ_;
        // The barrier goes under EndingPoints and not under the level's root, so it needs the
        // level's x offset itself. It stands 15 beyond the end of the road.
        endingPoint = obj(fmt::format("End{}", level_), {x0_, 0, length + 15});
        add(endingPoint, mesh("box", {kRoadWidth, 2.5, 1}, {0.9, 0.2, 0.2}));
        add(endingPoint, boxCollider({kRoadWidth, 2.5, 1}));
        // The root is moved out and not copied, so the writer has no course left after this.
        return std::move(root_);
    }

    float originX() const { return x0_; }

private:
    std::string road(float length) {
        if (!(length > 0)) return "a road needs a length above 0";
        // Centre points every 15 units, without a speed of their own: a road of 40 gets them at 0,
        // 15 and 30 from its start. Those close to a dodge are removed again in route().
        for (float s = 0; s < length; s += 15) waypoint(0, z_ + s, -1);
        z_ += length;
        return "";
    }

    // A gate of 50 asks the autopilot for 78 km/h from 40 units before it. That waypoint lies
    // behind the cursor, possibly among points already added, which is why route() sorts them.
    std::string gate(float kmh) {
        // Gather speed well before the gate: it stops a car that is not faster.
        hintBack(40, kmh + 28);
        json& g = child(root_, obj("Gate", {0, 0, z_}));
        // The fraction is cut off, so a gate given as 49.9 stores 49, while the hint above uses
        // the unrounded value.
        add(g, {{"type", "SpeedChecker"}, {"speed", static_cast<int>(kmh)}});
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

    // The autopilot takes the ramp at 80 km/h and gets the cruising speed of 72 back at the
    // landing point. With the default length of 10 the cursor moves 38 units, so the next piece
    // starts after the flight.
    std::string jump(float height, float length) {
        if (!(height > 0) || !(length > 0)) return "a jump needs a height and a length above 0";
        hintBack(25, kCruiseKmh + 8);
        // The position is the middle of the wedge, so half the height and half the length are
        // added to make it stand on the road and begin at the cursor.
        json& ramp = child(root_, obj("Ramp", {0, height / 2, z_ + length / 2}));
        add(ramp, mesh("wedge", {8, height, length}, {0.95, 0.55, 0.15}));
        add(ramp, {{"type", "ConvexHullCollider"}});
        z_ += length + 28;  // the flight
        waypoint(0, z_, kCruiseKmh);
        return "";
    }

    // A beam on a post that swings across one half of the road, a weight bobbing on it.
    std::string arm(float side) {
        // A positive side puts the post at x 8 and any other value at x -8, both outside the
        // rails. reach is the direction from there towards the road and mirrors the beam, the
        // weight and the swing.
        json a = obj("Arm", {side > 0 ? kRailX + 1.5f : -kRailX - 1.5f, 0, z_});
        add(a, {{"type", "DT_01CS"}});
        const float reach = side > 0 ? -1.0f : 1.0f;
        // The track paths are the names of the children added below, seen from the arm. Pivot,
        // Beam and Weight have to keep both their names and their nesting for the clips to find
        // them.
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
        json& post = child(a, obj("Post", {0, 1.4, 0}));
        add(post, mesh("cylinder", {0.6, 2.8, 0.6}, {0.4, 0.4, 0.45}));
        json& pivot = child(a, obj("Pivot", {0, 1.1, 0}));
        // The beam is 6.8 long with its middle 3.4 from the pivot, so it turns about its end.
        // Straight across from x 8 its tip is at 1.2, which leaves the other half of the road
        // open.
        json& beam = child(pivot, obj("Beam", {reach * 3.4f, 0, 0}));
        add(beam, mesh("box", {6.8, 0.5, 0.5}, {0.9, 0.15, 0.15}));
        add(beam, kinematic());
        add(beam, boxCollider({6.8, 0.5, 0.5}));
        json& weight = child(beam, obj("Weight", {reach * 2.5f, -0.2, 0}));
        add(weight, mesh("box", {0.8, 0.8, 0.8}, {0.2, 0.2, 0.22}));
        // push_back copies the finished arm, so the children must be in place by now. Later
        // changes to the local object would not reach the level.
        root_["children"].push_back(a);
        // The cursor has not moved yet, so dodge() places its waypoints around the arm's own
        // position. The other one-sided hazards also call it after placing themselves.
        dodge(side);
        return "";
    }

    // A spinning saw blade standing beside the line, its collider turning with it.
    std::string blade(float x) {
        json b = obj("Blade", {x, 0, z_});
        add(b, {{"type", "DT_04CS"}});
        // Both clips use the same keys, which keeps the collision box turning in phase with the
        // visible disc. 360 degrees is the same pose as 0, so the loop shows no jump.
        const json spin = {{0, {0, 0, 0}}, {0.5, {180, 0, 0}}, {1, {360, 0, 0}}};
        add(b, {{"type", "AnimationPlayer"},
                {"clips",
                 {clip("blade_col1", 1, 1, {track("Collider", "rotation", spin)}),
                  clip("blade1", 1, 0, {track("Disc", "rotation", spin)})}}});
        json& disc = child(b, obj("Disc", {0, 1.3, 0}));
        // The tilt that lays the cylinder's axis along x sits on an inner object. The clip writes
        // the rotation of Disc, so a tilt stored there would be overwritten.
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
        // The value just picks a side, with 0 counting as the right. A log of 5.6 centred at 3
        // covers x from 0.2 to 5.8.
        const float x = side >= 0 ? 3.0f : -3.0f;
        json l = obj("Log", {x, 0, z_});
        add(l, {{"type", "DT_03CS"}});
        // The log rises in the first second, stays up until 3.2 and is down again at 4, where the
        // loop restarts. At 4.2 the underside of its 0.9 high box is at 3.75. The collider shares
        // these keys with the visible trunk.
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
        // The swing is about z, so the blade moves across the road. It hangs 5.3 below the pivot,
        // and 50 degrees carries it about 4 units to either side.
        add(p, {{"type", "AnimationPlayer"},
                {"clips",
                 {clip("blade2", 2.4f, 0,
                       {track("Pivot", "rotation", {{0, {0, 0, -50}}, {1.2, {0, 0, 50}}, {2.4, {0, 0, -50}}})})}}});
        json& beam = child(p, obj("Gantry", {0, 6.4, 0}));
        add(beam, mesh("box", {5, 0.4, 0.4}, {0.3, 0.3, 0.35}));
        json& pivot = child(p, obj("Pivot", {0, 6.2, 0}));
        json& rod = child(pivot, obj("Rod", {0, -2.6, 0}));
        add(rod, mesh("box", {0.12, 5, 0.12}, {0.5, 0.5, 0.55}));
        // The pivot is at 6.2, so the blade's centre passes the road at 0.9 and its lower edge at
        // 0.2. The blade has a collider and the rod has none.
        json& blade = child(pivot, obj("Blade", {0, -5.3, 0}));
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
        // The bar turns about its middle and reaches 2.3 to each side. At x -3 it sweeps from -5.3
        // to -0.7, and dodge() sends the route to x 3.
        add(bar, mesh("box", {4.6, 0.4, 0.4}, {0.95, 0.85, 0.1}));
        add(bar, kinematic());
        add(bar, boxCollider({4.6, 0.4, 0.4}));
        root_["children"].push_back(s);
        dodge(x);
        return "";
    }

    // Spikes that shoot up when anything enters the zone before them.
    std::string spikes(float x) {
        json trap = obj("SpikeTrap", {0, 0, z_});
        add(trap, {{"type", "DT_06CS"}});
        // The trigger spans the full road width, so the trap notices a car in either half,
        // although the spikes cover just the part around x.
        add(trap, boxCollider({kRoadWidth, 3, 4}, true, {0, 1.5, 0}));
        // The field starts 9 units beyond the trigger, sunk so that its 0.9 high collider tops out
        // at -0.45, below the road surface.
        json field = obj("Spikes", {x, -0.9, 9});
        field["tag"] = "spikes";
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
            // Six spikes at steps of 0.64 run from -1.6 to 1.6, centred on the field.
            json& spike = child(
                field, obj(fmt::format("Spike{}", i), {-1.6f + 0.64f * static_cast<float>(i), 0.1, 0}, {0, 45, 0}));
            add(spike, mesh("box", {0.25, 0.9, 0.25}, {0.75, 0.75, 0.8}, "glossy"));
        }
        child(trap, field);
        root_["children"].push_back(trap);
        // The spikes stand beyond the cursor, so a longer span is used: the last sideways waypoint
        // falls at 8.4 past the trigger, where the usual span of 10 would give 6.
        dodge(x, 14);
        z_ += 4;
        return "";
    }

    // A truck on its own lane beside the course, driving to the lane's end and back.
    std::string traffic(float speed) {
        // The lane is 5 wide, so it covers x -12.5 to -7.5 and stays clear of the left rail, whose
        // outer face is at -6.7.
        constexpr float laneX = -10;
        constexpr float laneLength = 90;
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
        // An invisible trigger with a tag, at the far end of the truck's path. The tag and not the
        // name is what sets it apart, as each lane uses the same names.
        json& end = child(lane, obj("LaneEnd", {0, 1, laneLength}));
        end["tag"] = "repos";
        add(end, boxCollider({5, 4, 2}, true));
        root_["children"].push_back(lane);
        // The cursor is not moved, so the lane runs beside whatever pieces come next instead of
        // taking up course length.
        return "";
    }

    std::string finish() {
        hintBack(30, 55);
        // Setting this above 0 is what tells buildGameplayScene that the course has a finish. The
        // cursor then goes 90 units further for the run-off, so the road continues past the line.
        finishZ_ = z_ + 5;
        json f = obj("Finish", {0, 0, finishZ_});
        // The path has to agree with the object names used in this class and with the "Levels"
        // parent made in buildGameplayScene. The confetti it points to starts inactive.
        add(f, {{"type", "McompChecker"}, {"confetti", fmt::format("Levels/Level{}/Finish/Confetti", level_)}});
        add(f, boxCollider({kRoadWidth, 4, 4}, true, {0, 2, 0}));
        for (float side : {-1.0f, 1.0f}) {
            json& post = child(f, obj(side < 0 ? "PostL" : "PostR", {side * (kRailX + 0.6f), 2.6, 0}));
            add(post, mesh("box", {0.6, 5.2, 0.6}, {0.95, 0.95, 0.95}));
        }
        for (int i = 0; i < 14; ++i) {
            // Fourteen tiles, each 1 wide and centred from -6.5 to 6.5, form an unbroken chequered
            // strip from x -7 to 7 between the posts.
            json& tile = child(f, obj(fmt::format("Check{}", i), {-6.5f + static_cast<float>(i), 5.4, 0}));
            add(tile, mesh("box", {1, 0.8, 0.3}, i % 2 ? json{0.1, 0.1, 0.1} : json{0.97, 0.97, 0.97}));
        }
        json confetti = obj("Confetti", {0, 5.5, 0}, {-90, 0, 0});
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

    // The autopilot keeps to the other half of the road past a hazard on one side.
    void dodge(float side, float span = 10) {
        // For a hazard at 3 with the cursor at 100, the waypoints are at x -3 and z 90, 100 and
        // 106, and the cursor ends at 104. A hazard within 0.5 of the centre gets no waypoints and
        // leaves the cursor where it was.
        const float x = side > 0 ? -3.0f : 3.0f;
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
        // Speed hints are added behind the cursor, so insertion order is not driving order. The
        // stable sort keeps points with the same z in the order they were added.
        std::stable_sort(waypoints_.begin(), waypoints_.end(),
                         [](const Waypoint& a, const Waypoint& b) { return a.z < b.z; });
        // Keep a dodge's sideways points: drop only centre points that fall inside one.
        std::vector<Waypoint> kept;
        for (const Waypoint& w : waypoints_) {
            bool shadowed = false;
            // A centre point without a speed is dropped when a sideways point lies less than 7
            // away: beside a dodge at 90, the one at 85 goes and the one at 80 stays. Points with
            // a speed are exempt, since dropping one would lose the speed it sets.
            if (w.x == 0 && w.kmh < 0)
                for (const Waypoint& o : waypoints_)
                    if (o.x != 0 && std::abs(o.z - w.z) < 7) shadowed = true;
            // Points at z 4 or less are left out, speed hints among them, so a hint takes effect
            // only if it lands beyond that.
            if (!shadowed && w.z > 4) kept.push_back(w);
        }
        json r = obj("Route");
        add(r, {{"type", "WaypointContainer"}});
        int i = 0;
        for (const Waypoint& w : kept) {
            // Numbers are given after the filter, so the names run from W0 without gaps in driving
            // order.
            json& p = child(r, obj(fmt::format("W{}", i++), {w.x, 0.5, w.z}));
            // A point without this component carries no speed of its own, which is how the
            // negative marker reaches the scene.
            if (w.kmh >= 0) add(p, {{"type", "WaypointSpeed"}, {"kmh", w.kmh}});
        }
        root_["children"].push_back(r);
    }

    void trees(float length) {
        // Deterministic scatter, so the scene file is the same on every build.
        std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(level_);
        // A linear congruential generator whose unsigned overflow wraps by the rules of the
        // language. The upper 24 bits divided by 2 to the 24th give a value from 0 up to but not
        // including 1, and a float holds 24 bits exactly. The level number in the seed gives each
        // level its own scatter.
        auto rnd = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        };
        json decor = obj("Decor");
        for (float z = -10; z < length + 40; z += 22) {
            for (float side : {-1.0f, 1.0f}) {
                // Trees stand 16 to 46 units from the centre, beyond the rails and the traffic
                // lane. The random calls come in a fixed order of x, height and z, so an extra
                // call would move the trees that follow.
                const float x = side * (16 + rnd() * 30);
                const float h = 3 + rnd() * 3;
                json& tree = child(decor, obj(fmt::format("Tree{}", decor["children"].size()), {x, 0, z + rnd() * 10}));
                // The trunk fills the lower half of the height h and the crown spans 0.3h to 1.1h,
                // so the two overlap and no gap shows.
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
        // One hill on each side every 140 units until the offset reaches the length plus 300. A
        // length of 200 gives i from 0 to 3, hence four hills a side.
        for (int i = 0; i * 140.0f < length + 300; ++i) {
            for (float side : {-1.0f, 1.0f}) {
                // Integer remainders vary the hills without drawing on the trees' generator. For i
                // 1 on the right side, 37 + 11 is 48 and the size 138; sizes stay between 90 and
                // 149.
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
    // The cursor: the distance along the level where the next piece begins.
    float z_ = 0;
    // Stays 0 until a finish is placed, which the caller reads as a missing finish.
    float finishZ_ = 0;
    json root_;
    // In the order they were added, until route() sorts them by distance.
    std::vector<Waypoint> waypoints_;
};

// --- the cars ---

struct CarLook {
    // Becomes the name of the car's object and thereby part of its "Cars/..." path in
    // carCrashManager and the car list.
    const char* name;
    std::array<float, 3> paint;
    float crashDamage;
    // The body, the panels and the bumpers are placed and sized from this length, so another value
    // reshapes the whole car consistently.
    float length;
};

// Garage order; the later cars take harder knocks before they are wrecked.
constexpr std::array<CarLook, 8> kCars = {{{"mustang", {0.85f, 0.12f, 0.12f}, 0.55f, 4.3f},
                                           {"mustang2", {0.15f, 0.35f, 0.85f}, 0.57f, 4.3f},
                                           {"gtr", {0.75f, 0.77f, 0.8f}, 0.6f, 4.5f},
                                           {"audi", {0.95f, 0.95f, 0.95f}, 0.62f, 4.4f},
                                           {"muscle", {0.98f, 0.55f, 0.1f}, 0.66f, 4.6f},
                                           {"bmw", {0.1f, 0.15f, 0.35f}, 0.68f, 4.5f},
                                           {"police", {0.08f, 0.08f, 0.1f}, 0.72f, 4.6f},
                                           {"skyline", {0.55f, 0.2f, 0.75f}, 0.75f, 4.5f}}};

json part(const std::string& name, json pos, json size, json color, json extra = json::object(),
          const std::string& material = "glossy") {
    json p = obj(name, pos);
    add(p, mesh("box", size, color, material));
    add(p, boxCollider(size));
    json deform = {{"type", "DeformablePart"}};
    // Extra settings are merged into the component after its type is set, so a plain part passes
    // none and a hinged one adds its own keys.
    for (auto& [k, v] : extra.items()) deform[k] = v;
    add(p, deform);
    return p;
}

// The index must lie within kCars. It is stored as carIndex too, so the order of that table ties
// looks to numbers.
json car(int index) {
    const CarLook& look = kCars[static_cast<std::size_t>(index)];
    const json paint = {look.paint[0], look.paint[1], look.paint[2]};
    const float l = look.length;
    json c = obj(look.name, {0, 0.9, 0});
    c["tag"] = "Player";
    add(c, {{"type", "VehicleController"}, {"carIndex", index}});
    add(c, {{"type", "RigidBody"}, {"mass", 1400}, {"centerOfMass", {0, -0.35, 0}}});
    add(c, mesh("box", {1.84, 0.5, l}, paint, "glossy"));
    add(c, boxCollider({1.84, 0.5, l}));
    add(c, {{"type", "DeformablePart"}});
    // The Canvas paths name objects that hud() creates, and "vehicle" is the car's own path under
    // Cars.
    add(c, {{"type", "carCrashManager"},
            {"vehicle", fmt::format("Cars/{}", look.name)},
            {"CrashDamage", look.crashDamage},
            {"Bust", "Canvas/Bust"},
            {"HealthBar", "Canvas/GamePlayUI/HealthBar"},
            {"carImage", "Canvas/GamePlayUI/CarImage"}});
    const json glass = {0.15, 0.2, 0.28};
    const json dark = {0.12, 0.12, 0.13};
    c["children"].push_back(part("Cabin", {0, 0.47, -0.25}, {1.5, 0.46, l * 0.45f}, glass, json::object(), "glass"));
    // The hinge anchor is half the panel's length behind its middle, which is the hood's rear
    // edge. With a length of 4.5 the hood is 1.26 long and the hinge 0.63 back. The boot mirrors
    // this with its hinge at the front edge.
    c["children"].push_back(part("Hood", {0, 0.28, l * 0.34f}, {1.74, 0.08, l * 0.28f}, paint,
                                 {{"detachable", true}, {"hinged", true}, {"hingeAnchor", {0, 0, -l * 0.14f}}}));
    c["children"].push_back(part("Boot", {0, 0.28, -l * 0.4f}, {1.74, 0.08, l * 0.18f}, paint,
                                 {{"detachable", true}, {"hinged", true}, {"hingeAnchor", {0, 0, l * 0.09f}}}));
    c["children"].push_back(
        part("BumperFront", {0, -0.12, l / 2 + 0.1f}, {1.86, 0.28, 0.22}, dark, {{"detachable", true}}, "matte"));
    c["children"].push_back(
        part("BumperRear", {0, -0.12, -l / 2 - 0.1f}, {1.86, 0.28, 0.22}, dark, {{"detachable", true}}, "matte"));
    c["children"].push_back(part("DoorLeft", {-0.94, 0.05, 0}, {0.06, 0.42, l * 0.3f}, paint, {{"detachable", true}}));
    c["children"].push_back(part("DoorRight", {0.94, 0.05, 0}, {0.06, 0.42, l * 0.3f}, paint, {{"detachable", true}}));
    json spoiler = part("Spoiler", {0, 0.42, -l / 2 + 0.15f}, {1.6, 0.06, 0.3}, dark, {{"detachable", true}}, "matte");
    c["children"].push_back(spoiler);
    for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        // Wheels get no position, collider or body here and sit at the car's origin. The tilt that
        // lays the axle along x is on the tyre and hub, which leaves the wheel object's own
        // rotation free.
        json w = obj(wheel);
        json& tyre = child(w, obj("Tyre", {0, 0, 0}, {0, 0, 90}));
        add(tyre, mesh("cylinder", {0.68, 0.26, 0.68}, {0.08, 0.08, 0.08}, "matte"));
        json& hub = child(w, obj("Hub", {0, 0, 0}, {0, 0, 90}));
        add(hub, mesh("cylinder", {0.36, 0.28, 0.36}, {0.8, 0.8, 0.82}, "glossy"));
        c["children"].push_back(w);
    }
    // Chosen by name, so renaming this car in kCars would lose the light bar unless the text here
    // changes too.
    if (std::string(look.name) == "police") {
        json& bar = child(c, obj("LightBar", {0, 0.76, -0.25}));
        add(bar, mesh("box", {1.0, 0.12, 0.25}, {0.2, 0.4, 1.0}, "emissive"));
    }
    return c;
}

// --- the display ---

json rect(json anchorMin, json anchorMax, json pivot, json size) {
    // Equal anchors pin the element to a point and size gives its extent. Anchors from 0,0 to 1,1
    // with a size of 0 stretch it over its parent, as the two full-screen groups in hud() do.
    return {{"type", "RectTransform"},
            {"anchorMin", anchorMin},
            {"anchorMax", anchorMax},
            {"pivot", pivot},
            {"size", size}};
}
json image(json color, const std::string& picture = "", const std::string& fill = "none") {
    json i = {{"type", "FillImage"}, {"color", color}, {"fillMethod", fill}};
    // An empty picture name leaves the key out, so the component is not told to look for a
    // picture.
    if (!picture.empty()) i["picture"] = picture;
    return i;
}
json text(const std::string& t, float size, json color = {1, 1, 1}) {
    return {{"type", "TextLabel"}, {"text", t}, {"fontSize", size}, {"color", color}};
}
json click(const std::string& target, const std::string& component, const std::string& handler) {
    // The handler list has one entry, hence the extra pair of braces around the object. Target,
    // component and handler are plain strings, so a misspelt one is not noticed while building.
    return {{"type", "UiButton"}, {"onClick", {{{"target", target}, {"component", component}, {"handler", handler}}}}};
}
json ui(const std::string& name, json pos, json rectComponent) {
    // The rectangle is added first and so is always component 0, which hud() counts on when it
    // replaces one.
    json o = obj(name, pos);
    add(o, std::move(rectComponent));
    return o;
}
json label(const std::string& name, json pos, json size, const std::string& t, float fontSize, json color = {1, 1, 1}) {
    json o = ui(name, pos, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, size));
    json l = text(t, fontSize, color);
    // Captions lie on top of their buttons. Taking the text out of pointer tests lets a press
    // reach the button underneath.
    l["raycastTarget"] = false;
    add(o, l);
    return o;
}
json button(const std::string& name, json pos, json size, json color, const std::string& caption,
            const std::string& handler, json anchor = {0.5, 0.5}) {
    json b = ui(name, pos, rect(anchor, anchor, {0.5, 0.5}, size));
    add(b, image(color, "panel"));
    // These buttons call the GameManager on "gm", so the handler must be one of that component's
    // names.
    add(b, click("gm", "GameManager", handler));
    b["children"].push_back(label("Caption", {0, 0, 0}, size, caption, 30));
    return b;
}
json panel(const std::string& name, const std::string& title, json color) {
    json p = ui(name, {0, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {560, 420}));
    // Panels begin hidden. They are reached by the paths given to the GameManager, which is why
    // their names matter more than their titles.
    p["active"] = false;
    add(p, image(color, "panel"));
    p["children"].push_back(label("Title", {0, 150, 0}, {520, 70}, title, 46));
    return p;
}

json hud() {
    json canvas = obj("Canvas");
    add(canvas, {{"type", "Canvas"}});
    const json white = {1, 1, 1};

    // The in-game display: health with the silhouette, time, progress, pause.
    json game = ui("GamePlayUI", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    json& healthBack = child(game, ui("HealthBack", {40, -40, 0}, rect({0, 1}, {0, 1}, {0, 1}, {300, 26})));
    add(healthBack, image({0, 0, 0, 0.45}, "bar"));
    // The bar is 4 units smaller than its dark backing in both directions and shifted by 2,
    // leaving an even border. The time bar follows the same scheme but is centred. "horizontal"
    // lets these images be partly filled.
    game["children"].push_back(ui("HealthBar", {42, -42, 0}, rect({0, 1}, {0, 1}, {0, 1}, {296, 22})));
    add(game["children"].back(), image({0.25, 0.85, 0.3}, "bar", "horizontal"));
    json& silhouette = child(game, ui("CarImage", {360, -30, 0}, rect({0, 1}, {0, 1}, {0, 1}, {80, 46})));
    add(silhouette, image({1, 1, 1}, "car"));
    json& timeBack = child(game, ui("TimeBack", {0, -40, 0}, rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {300, 26})));
    add(timeBack, image({0, 0, 0, 0.45}, "bar"));
    game["children"].push_back(ui("TimeBar", {0, -42, 0}, rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {296, 22})));
    add(game["children"].back(), image({0.3, 0.75, 1.0}, "bar", "horizontal"));
    // Empty until the countdown starts at ignition.
    game["children"].push_back(label("TimeLabel", {0, -90, 0}, {200, 50}, "", 40));
    // label() anchors to the middle of the parent, but this one belongs at the top edge. The
    // replacement relies on the rectangle being the first component.
    game["children"].back()["components"][0] = rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {200, 50});
    json& progress = child(game, ui("Progress", {0, -150, 0}, rect({0.5, 1}, {0.5, 1}, {0.5, 0.5}, {540, 10})));
    add(progress, image({1, 1, 1, 0.5}, "bar"));
    // The track is 540 wide about its centre, so its left end is at -270 and the pointer starts
    // 7.5 inside it.
    json& pointer =
        child(progress, ui("ProgressPointer", {-262.5, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {26, 26})));
    add(pointer, image({1, 0.85, 0.2}, "circle"));
    json& speedBack = child(game, ui("Speedometer", {40, -84, 0}, rect({0, 1}, {0, 1}, {0, 1}, {200, 64})));
    add(speedBack, image({0, 0, 0, 0.45}, "panel"));
    json speed = label("Speed", {-25, 0, 0}, {120, 60}, "0", 44);
    add(speed, {{"type", "SpeedReadout"}});
    speedBack["children"].push_back(speed);
    speedBack["children"].push_back(label("Unit", {55, -6, 0}, {80, 40}, "km/h", 22, {0.85, 0.85, 0.85}));
    json& pauseButton = child(game, ui("PauseButton", {-50, -50, 0}, rect({1, 1}, {1, 1}, {0.5, 0.5}, {70, 70})));
    add(pauseButton, image(white, "pause"));
    add(pauseButton, click("gm", "GameManager", "pause"));
    canvas["children"].push_back(game);

    // The driving controls, shown at ignition.
    json controls = ui("CarControls", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    controls["active"] = false;
    auto touchButton = [](const std::string& name, json pos, json anchor, const std::string& picture,
                          const std::string& role) {
        // The anchor is a lower screen corner, and positions count from it: controls at the right
        // edge have a negative x. The role string tells the component which input the button
        // stands for.
        json b = ui(name, pos, rect(anchor, anchor, {0.5, 0.5}, {130, 130}));
        add(b, image({1, 1, 1, 0.85}, picture));
        add(b, {{"type", "TouchButton"}, {"role", role}});
        return b;
    };
    controls["children"].push_back(touchButton("SteerLeft", {100, 110, 0}, {0, 0}, "arrow_left", "steerLeft"));
    controls["children"].push_back(touchButton("SteerRight", {260, 110, 0}, {0, 0}, "arrow_right", "steerRight"));
    controls["children"].push_back(touchButton("Throttle", {-100, 110, 0}, {1, 0}, "pedal_gas", "throttle"));
    controls["children"].push_back(touchButton("Brake", {-260, 110, 0}, {1, 0}, "pedal_brake", "brake"));
    // Where the boost button sits; its double-tap control joins it.
    json& boostPlace = child(controls, ui("BoostButton", {-180, 290, 0}, rect({1, 0}, {1, 0}, {0.5, 0.5}, {120, 120})));
    add(boostPlace, image({1, 1, 1, 0.9}, "race"));
    canvas["children"].push_back(controls);

    canvas["children"].push_back(
        button("IgnitionButton", {0, 140, 0}, {300, 110}, {0.2, 0.75, 0.3}, "START", "StartEngine", {0.5, 0}));

    json bust = label("Bust", {0, 60, 0}, {700, 120}, "WRECKED!", 96, {1, 0.25, 0.2});
    bust["active"] = false;
    canvas["children"].push_back(bust);
    json timeOver = label("TimeOver", {0, -40, 0}, {700, 120}, "TIME OVER", 90, {1, 0.85, 0.2});
    timeOver["active"] = false;
    canvas["children"].push_back(timeOver);

    json pause = panel("Pause", "PAUSED", {0.1, 0.12, 0.2, 0.9});
    pause["children"].push_back(button("Resume", {0, 40, 0}, {320, 80}, {0.2, 0.7, 0.3}, "RESUME", "unpause"));
    pause["children"].push_back(button("Restart", {0, -60, 0}, {320, 80}, {0.95, 0.6, 0.15}, "RESTART", "replay"));
    pause["children"].push_back(button("MenuButton", {0, -160, 0}, {320, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    canvas["children"].push_back(pause);

    json complete = panel("MissionComplete", "LEVEL COMPLETE", {0.1, 0.3, 0.15, 0.92});
    // A "radial" fill lets part of the star be shown. Both this star and the reward text are named
    // in the GameManager's settings, so their names must stay.
    json& star = child(complete, ui("Star", {0, 60, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {120, 120})));
    add(star, image({1, 0.85, 0.15}, "star", "radial"));
    complete["children"].push_back(label("Reward", {0, -30, 0}, {400, 60}, "$0", 44, {1, 0.95, 0.5}));
    complete["children"].push_back(button("Next", {170, -140, 0}, {160, 80}, {0.2, 0.7, 0.3}, "NEXT", "next"));
    complete["children"].push_back(button("Restart", {0, -140, 0}, {160, 80}, {0.95, 0.6, 0.15}, "AGAIN", "replay"));
    complete["children"].push_back(
        button("MenuButton", {-170, -140, 0}, {160, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    canvas["children"].push_back(complete);

    json fail = panel("MissionFail", "MISSION FAILED", {0.35, 0.08, 0.08, 0.92});
    fail["children"].push_back(button("Restart", {0, 0, 0}, {320, 80}, {0.95, 0.6, 0.15}, "TRY AGAIN", "replay"));
    fail["children"].push_back(button("MenuButton", {0, -110, 0}, {320, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    canvas["children"].push_back(fail);

    json tutorial = panel("NosTutorial", "BOOST!", {0.1, 0.1, 0.3, 0.85});
    tutorial["children"].push_back(label("Hint", {0, 0, 0}, {520, 120}, "Double-tap the boost button", 32));
    canvas["children"].push_back(tutorial);
    return canvas;
}

}  // namespace

// Returns the complete scene, or null with the error naming the file and the level at fault.
// Levels are handled in order and the first problem ends the work.
json buildGameplayScene(const json& courses, const std::string& file, std::string& error) {
    if (!courses.is_object() || !courses.contains("levels") || !courses["levels"].is_array() ||
        courses["levels"].empty()) {
        error = file + ": levels: expected a list of levels";
        return nullptr;
    }
    json objects = json::array();
    json lighting = obj("Lighting");
    add(lighting, {{"type", "SceneLighting"},
                   {"sunAngles", {48, -30, 0}},
                   {"ambient", 0.5},
                   {"fogStart", 70},
                   {"fogEnd", 320},
                   {"shadowDistance", 45}});
    objects.push_back(lighting);

    json cars = obj("Cars");
    // The car count comes from the state module while the looks are in kCars, so the count must
    // not exceed the eight entries there.
    for (int i = 0; i < state::kCarCount; ++i) cars["children"].push_back(car(i));
    objects.push_back(cars);

    json starts = obj("StartPoints");
    json levels = obj("Levels");
    json endings = obj("EndingPoints");
    // Parallel lists: entry i of each belongs to level i + 1. They are filled together at the end
    // of the loop, so no entry can be missing for a level.
    json positions = json::array(), traps = json::array(), endingPoints = json::array();
    json distances = json::array(), times = json::array();
    for (std::size_t i = 0; i < courses["levels"].size(); ++i) {
        const json& level = courses["levels"][i];
        const std::string where = fmt::format("{}: levels[{}]", file, i);
        if (!level.is_object() || !level.contains("pieces") || !level["pieces"].is_array()) {
            error = where + ": expected {\"time\": seconds, \"pieces\": [...]}";
            return nullptr;
        }
        if (!level.contains("time") || !level["time"].is_number() || !(level["time"].get<float>() > 0)) {
            error = where + ".time: expected a time limit above 0 seconds";
            return nullptr;
        }
        // Levels are counted from 1 in object names and from 0 in the lists and error messages.
        const int number = static_cast<int>(i) + 1;
        CourseWriter writer(number, themeNamed(level.value("theme", "meadow")));
        for (std::size_t k = 0; k < level["pieces"].size(); ++k) {
            const std::string problem = writer.piece(level["pieces"][k], fmt::format("{}.pieces[{}]", where, k));
            if (!problem.empty()) {
                // Some piece errors already begin with the file and place, while others are a bare
                // reason such as "a road needs a length above 0". The prefix is added just to the
                // latter, so the place is not printed twice.
                error = problem.rfind(file, 0) == 0 ? problem : fmt::format("{}.pieces[{}]: {}", where, k, problem);
                return nullptr;
            }
        }
        float length = 0;
        json ending;
        json course = writer.take(length, ending);
        // A length of 0 means no finish was placed, so the loader would have no distance to
        // measure progress against.
        if (length <= 0) {
            error = where + ".pieces: expected a \"finish\" piece";
            return nullptr;
        }
        // The height equals the one the cars are built at, and the x offset is included because
        // StartPoints is not below the level's root.
        starts["children"].push_back(obj(fmt::format("Start{}", number), {writer.originX(), 0.9, 0}));
        levels["children"].push_back(course);
        endings["children"].push_back(ending);
        positions.push_back(fmt::format("StartPoints/Start{}", number));
        traps.push_back(fmt::format("Levels/Level{}", number));
        endingPoints.push_back(fmt::format("EndingPoints/End{}", number));
        // The distance runs to the finish line and leaves out the run-off behind it.
        distances.push_back(length);
        times.push_back(level["time"]);
    }
    objects.push_back(starts);
    objects.push_back(levels);
    objects.push_back(endings);

    // The heading an overturned car is set back on.
    objects.push_back(obj("Direction"));

    json camera = obj("MainCamera", {0, 4, -9}, {12, 0, 0});
    add(camera, {{"type", "Camera"}, {"main", true}, {"fieldOfView", 62}, {"farClip", 600}});
    add(camera, {{"type", "ChaseCamera"}, {"distance", 8}, {"height", 3.2}});
    // Added but switched off, so the chase camera is the follower in force at the start.
    add(camera, {{"type", "SmoothFollow"}, {"enabled", false}, {"distance", 10}, {"height", 4}});
    add(camera, {{"type", "MotionBlur"}, {"enabled", false}});
    objects.push_back(camera);

    json setup = obj("LevelSetup");
    json carList = json::array();
    // Listed in kCars order, the same order that gave the cars their carIndex values.
    for (const CarLook& look : kCars) carList.push_back(fmt::format("Cars/{}", look.name));
    add(setup, {{"type", "carselector"}, {"cars", carList}});
    add(setup,
        {{"type", "newLevelLoader"}, {"positions", positions}, {"traps", traps}, {"endingPoints", endingPoints}});
    objects.push_back(setup);

    json gm = obj("gm");
    gm["tag"] = "gm";
    // Maps the manager's fields to objects by path. CarControls and controlsUI name the same
    // group, and "tm" is "gm" because the Timer is on this very object.
    add(gm, {{"type", "GameManager"},
             {"IgnitionButton", "Canvas/IgnitionButton"},
             {"CarControls", "Canvas/CarControls"},
             {"MissionComplete", "Canvas/MissionComplete"},
             {"MissionFail", "Canvas/MissionFail"},
             {"Pause", "Canvas/Pause"},
             {"GamePlayUI", "Canvas/GamePlayUI"},
             {"controlsUI", "Canvas/CarControls"},
             {"tm", "gm"},
             {"NosTutorial", "Canvas/NosTutorial"},
             {"cashText", "Canvas/MissionComplete/Reward"},
             {"starsImage", "Canvas/MissionComplete/Star"},
             // The publisher's other games; store links are configuration of the scene.
             {"promoA", "https://play.example.com/store/apps/details?id=com.stuntrun.promo.offroad"},
             {"promoB", "https://play.example.com/store/apps/details?id=com.stuntrun.promo.drift"}});
    // The timer starts disabled, and SceneTimes holds the limits in level order.
    add(gm, {{"type", "Timer"},
             {"enabled", false},
             {"SceneTimes", times},
             {"mins", "Canvas/GamePlayUI/TimeLabel"},
             {"TimeOver", "Canvas/TimeOver"},
             {"Filler", "Canvas/GamePlayUI/TimeBar"}});
    // The pointer is a child of the progress track, so the path includes both. The distances are
    // in level order like the times.
    add(gm, {{"type", "map"}, {"Pointer", "Canvas/GamePlayUI/Progress/ProgressPointer"}, {"distances", distances}});
    objects.push_back(gm);

    // The ad layer and the analytics wrapper live for the whole run; when the game came
    // through the menu these copies give way to the ones already there.
    json services = obj("Services");
    add(services, {{"type", "Ads_Manager"}});
    add(services, {{"type", "GameAnalytics"}});
    objects.push_back(services);

    objects.push_back(hud());
    json input = obj("PlayerInput");
    add(input, {{"type", "VehicleInputFeeder"},
                {"controls", "Canvas/CarControls"},
                {"boostButton", "Canvas/CarControls/BoostButton"}});
    objects.push_back(input);
    return {{"scene", "_GamePlay"}, {"objects", objects}};
}

}  // namespace app
