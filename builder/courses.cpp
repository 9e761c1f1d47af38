#include "builder/courses.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "builder/scene_json.h"

namespace builder {

namespace {

// --- the course ---

constexpr float kRoadWidth = 12;
// How far the first road reaches back behind the start line: past the rear of the
// longest car, with room to spare.
constexpr float kRunIn = 6;
constexpr float kLevelSpacing = 300;  // levels lie side by side along x
constexpr float kMaxSideways = 135;   // how far a course may wander from its own line
constexpr float kMaxTurn = 75;        // degrees off +z: the progress bar measures along z
constexpr float kRunOff = 70;         // flat road after the finish line to brake on
constexpr float kStopDistance = 10;   // a braked car comes to rest about this far past the line
constexpr float kCruiseKmh = 72;
constexpr float kPitHeight = 2.5f;  // a gap or a bridge needs the road this high up
// A car put back on the road stands still: no safe point lies this close before a gate
// or a gap, so it always has the run-up to gather their speed again.
constexpr float kRunUp = 70;
constexpr float kCarLift = 0.9f;  // a car is put this far above the road and settles
constexpr float kFunnelRun = 8;   // the angled rails into a narrow stretch or onto a deck
constexpr float kDeg = std::numbers::pi_v<float> / 180;

struct Theme {
    json ground, road, rail, foliage, bank, trunk;
};

// Colours of each course's look, by name.
std::string themeOf(const std::string& name, Theme& t) {
    if (name == "meadow")
        t = {{0.45, 0.72, 0.33}, {0.34, 0.35, 0.38}, {0.95, 0.95, 0.95},
             {0.25, 0.55, 0.25}, {0.55, 0.5, 0.42},  {0.45, 0.3, 0.2}};
    else if (name == "desert")
        t = {{0.86, 0.74, 0.5}, {0.36, 0.35, 0.37}, {0.9, 0.45, 0.2},
             {0.55, 0.6, 0.3},  {0.8, 0.55, 0.35},  {0.5, 0.4, 0.3}};
    else if (name == "dusk")
        t = {{0.33, 0.5, 0.36}, {0.3, 0.3, 0.34},  {0.95, 0.8, 0.2},
             {0.2, 0.42, 0.3},  {0.45, 0.4, 0.45}, {0.35, 0.25, 0.2}};
    else if (name == "snow")
        t = {{0.93, 0.95, 0.98}, {0.3, 0.32, 0.36}, {0.85, 0.15, 0.15},
             {0.2, 0.4, 0.32},   {0.7, 0.75, 0.8},  {0.35, 0.25, 0.2}};
    else if (name == "autumn")
        t = {{0.6, 0.55, 0.3},   {0.33, 0.32, 0.33}, {0.95, 0.9, 0.8},
             {0.85, 0.45, 0.15}, {0.55, 0.4, 0.3},   {0.4, 0.25, 0.15}};
    else if (name == "canyon")
        t = {{0.72, 0.42, 0.28}, {0.3, 0.28, 0.28},  {0.95, 0.95, 0.3},
             {0.5, 0.55, 0.3},   {0.62, 0.33, 0.22}, {0.45, 0.3, 0.2}};
    else if (name == "coast")
        t = {{0.88, 0.84, 0.66}, {0.35, 0.37, 0.4},  {0.2, 0.5, 0.9},
             {0.3, 0.65, 0.35},  {0.75, 0.72, 0.62}, {0.5, 0.38, 0.25}};
    else if (name == "volcano")
        t = {{0.2, 0.18, 0.18}, {0.25, 0.24, 0.25}, {1.0, 0.4, 0.1},
             {0.4, 0.3, 0.25},  {0.35, 0.2, 0.18},  {0.25, 0.2, 0.2}};
    else if (name == "neon")
        t = {{0.12, 0.12, 0.2}, {0.18, 0.18, 0.24}, {0.1, 0.95, 0.9},
             {0.8, 0.2, 0.8},   {0.25, 0.2, 0.4},   {0.3, 0.3, 0.4}};
    else
        return "expected a theme (meadow, desert, dusk, snow, autumn, canyon, coast, volcano, neon), not \"" + name +
               "\"";
    return "";
}

struct Waypoint {
    float s;  // distance along the course, for the route's order
    float x, y, z;
    float kmh;            // negative: keep the speed in force
    bool aside = false;   // off the middle, round a hazard or a truck
    std::string yieldTo;  // a crossing truck to wait for, and where it crosses
    json yieldAt;
};

struct Sample {
    float s, x, y, z, heading;
};

// One piece of a merged mesh; a plain box and no turn are the defaults and are left out.
json meshPiece(const std::string& primitive, json position, json rotation, json size) {
    json p = {{"position", position}, {"size", size}};
    if (primitive != "box") p["primitive"] = primitive;
    if (rotation != json{0, 0, 0} && rotation != json{0.0, 0.0, 0.0}) p["rotation"] = rotation;
    return p;
}

// A whole number in seven-segment figures `height` tall with strokes `stroke` thick,
// centred on the origin, read from the -z side (where a car comes from).
std::vector<json> segmentFigures(int number, float height, float stroke) {
    // Segments a..g of each figure: top, upper right, lower right, bottom, lower left,
    // upper left, middle.
    static const char* lit[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                  "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    const std::string text = std::to_string(std::max(0, number));
    const float w = height * 0.56f, gapBetween = height * 0.25f;
    const float total = static_cast<float>(text.size()) * w + static_cast<float>(text.size() - 1) * gapBetween;
    std::vector<json> pieces;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Looking along +z the viewer's right is +x, so the figures run that way.
        const float cx = -total / 2 + w / 2 + static_cast<float>(k) * (w + gapBetween);
        const float h = height / 2;
        const std::string on = lit[text[k] - '0'];
        auto bar = [&](char seg, float x, float y, bool across) {
            if (on.find(seg) == std::string::npos) return;
            pieces.push_back(meshPiece("box", {cx + x, y, 0}, {0, 0, 0},
                                       across ? json{w, stroke, 0.04} : json{stroke, h + stroke / 2, 0.04}));
        };
        bar('a', 0, h - stroke / 2, true);
        bar('b', w / 2 - stroke / 2, h / 2, false);
        bar('c', w / 2 - stroke / 2, -h / 2, false);
        bar('d', 0, -h + stroke / 2, true);
        bar('e', -w / 2 + stroke / 2, -h / 2, false);
        bar('f', -w / 2 + stroke / 2, h / 2, false);
        bar('g', 0, 0, true);
    }
    return pieces;
}

class CourseWriter {
public:
    CourseWriter(int level, const Theme& theme)
        : level_(level), theme_(theme), x0_(kLevelSpacing * static_cast<float>(level - 1)) {
        root_ = obj(fmt::format("Level{}", level), {x0_, 0, 0});
        samples_.push_back({0, 0, 0, 0, 0});
    }

    // Returns what is wrong with a piece, or an empty text.
    std::string piece(const json& p) {
        if (!p.is_array() || p.empty() || !p[0].is_string()) return "expected [kind, values...]";
        const std::string kind = p[0];
        for (std::size_t i = 1; i < p.size(); ++i)
            if (!p[i].is_number()) return fmt::format("value {} of \"{}\" must be a number", i, kind);
        auto num = [&](std::size_t i, float fallback) { return p.size() > i ? p[i].get<float>() : fallback; };
        if (finished_) return "nothing may follow the finish";
        std::string problem;
        if (kind == "road")
            problem = road(num(1, 40));
        else if (kind == "curve")
            problem = curve(num(1, 45), num(2, 60));
        else if (kind == "slope")
            problem = slope(num(1, 3), num(2, 30));
        else if (kind == "gap")
            problem = gap(num(1, 10));
        else if (kind == "bridge")
            problem = bridge(num(1, 40), num(2, 6));
        else if (kind == "narrow")
            problem = narrow(num(1, 40), num(2, 7));
        else if (kind == "gate")
            problem = gate(num(1, 50));
        else if (kind == "jump")
            problem = jump(num(1, 1.2f), num(2, 10));
        else if (kind == "arm")
            problem = arm(num(1, -3));
        else if (kind == "blade")
            problem = blade(num(1, 3.5f));
        else if (kind == "log")
            problem = log(num(1, 0));
        else if (kind == "pendulum")
            problem = pendulum(num(1, 3));
        else if (kind == "spinner")
            problem = spinner(num(1, -3));
        else if (kind == "spikes")
            problem = spikes(num(1, 3.5f));
        else if (kind == "traffic")
            problem = traffic(num(1, 0.3f), num(2, 3), num(3, 80));
        else if (kind == "crossing")
            problem = crossing(num(1, 0.6f));
        else if (kind == "finish")
            problem = finish();
        else
            return "expected a piece kind (road, curve, slope, gap, bridge, narrow, gate, jump, arm, blade, log, "
                   "pendulum, spinner, spikes, traffic, crossing, finish), not \"" +
                   kind + "\"";
        if (!problem.empty()) return problem;
        if (std::abs(x_) > kMaxSideways)
            return fmt::format("the course wanders {:.0f} m off its line here; keep within {:.0f} m", std::abs(x_),
                               kMaxSideways);
        return "";
    }

    json take(float& courseLength, json& endingPoint) {
        json scenery = obj("Scenery");
        auto merged = [&](const char* name, std::vector<json>& pieces, const json& color, const std::string& material,
                          bool shadows) {
            if (pieces.empty()) return;
            json& o = child(scenery, obj(name));
            json m = mesh("box", {1, 1, 1}, color, material, shadows);
            m["pieces"] = pieces;
            add(o, m);
        };
        runIn();
        trees();
        hills();
        json& ground = child(root_, obj("Ground", {0, -0.06, z_ / 2}));
        add(ground, mesh("plane", {520, 1, z_ + 520}, theme_.ground, "matte", false));
        add(ground, boxCollider({520, 1, z_ + 520}, false, {0, -0.5, 0}));
        merged("RoadSurface", road_, theme_.road, "matte", false);
        merged("Banks", bank_, theme_.bank, "matte", false);
        merged("Rails", rail_, theme_.rail, "glossy", true);
        merged("KerbRed", kerbRed_, json{0.85, 0.15, 0.15}, "matte", false);
        merged("KerbWhite", kerbWhite_, json{0.97, 0.97, 0.97}, "matte", false);
        merged("Lines", lines_, json{0.98, 0.92, 0.5}, "matte", false);
        merged("Trunks", trunks_, theme_.trunk, "matte", true);
        merged("Crowns", crowns_, theme_.foliage, "matte", true);
        merged("Hills", hills_, theme_.foliage, "matte", false);
        root_["children"].push_back(scenery);
        root_["children"].push_back(std::move(colliders_));
        route();
        safePoints();
        // The bar is full where a braked car comes to rest, just past the line.
        courseLength = finishZ_ + kStopDistance;
        endingPoint = obj(fmt::format("End{}", level_), {x0_ + x_, y_, z_});
        endingPoint["rotation"] = {0, heading_, 0};
        add(endingPoint, mesh("box", {kRoadWidth, 2.5, 1}, {0.9, 0.2, 0.2}));
        add(endingPoint, boxCollider({kRoadWidth, 2.5, 1}, false, {0, 1.25, 0}));
        return std::move(root_);
    }

    bool finished() const { return finished_; }
    std::string zoneFrom(const json& p) {
        if (finished_) return "nothing may follow the finish";
        if (p.size() > 2 && !p[2].is_number()) return "a zone's length must be a number";
        return zone(p[1].get<std::string>(), p.size() > 2 ? p[2].get<float>() : 40);
    }
    float originX() const { return x0_; }

private:
    // --- where the course is: the end of the last piece, heading along its road ---
    json at(float lx, float lz, float ly = 0) const {
        const float h = heading_ * kDeg;
        return {x_ + std::cos(h) * lx + std::sin(h) * lz, y_ + ly, z_ - std::sin(h) * lx + std::cos(h) * lz};
    }
    void place(json& o, float lx, float lz = 0) {
        o["position"] = at(lx, lz);
        o["rotation"] = {0, heading_, 0};
        root_["children"].push_back(std::move(o));
    }
    void advance(float length) {
        const float h = heading_ * kDeg;
        x_ += std::sin(h) * length;
        z_ += std::cos(h) * length;
        s_ += length;
        samples_.push_back({s_, x_, y_, z_, heading_});
    }

    // One straight piece of road from here, `length` along the ground and `rise` up,
    // with its rails `halfWidth` out; its colliders on one object, its looks merged.
    // Red and white kerbs line the bends and the run-out, as on a race track.
    void surface(float length, float rise, float halfWidth, bool kerbs = false, float overlap = 0, bool rails = true) {
        const float h = heading_ * kDeg;
        const float slopeLength = std::hypot(length, rise);
        const float pitch = -std::atan2(rise, length) / kDeg;
        const float cx = x_ + std::sin(h) * length / 2, cz = z_ + std::cos(h) * length / 2;
        const float cy = y_ + rise / 2;
        const float depth = std::max(y_, y_ + rise) + 1;  // down to the ground when up in the air
        const float full = slopeLength + overlap;
        json seg = obj(fmt::format("S{}", segments_++), {cx, cy, cz}, {pitch, heading_, 0});
        add(seg, boxCollider({2 * halfWidth, depth, full}, false, {0, -depth / 2, 0}));
        if (rails)
            for (float side : {-1.0f, 1.0f})
                add(seg, boxCollider({0.4, 0.7, full}, false, {side * (halfWidth + 0.2f), 0.35, 0}));
        colliders_["children"].push_back(seg);
        const json rot = {pitch, heading_, 0};
        auto local = [&](float lx, float ly, float lz) {
            // A point in the segment's own frame, into the level's.
            const float p = -pitch * kDeg;
            const float fy = ly * std::cos(p) + lz * std::sin(p), fz = lz * std::cos(p) - ly * std::sin(p);
            return json{cx + std::cos(h) * lx + std::sin(h) * fz, cy + fy, cz - std::sin(h) * lx + std::cos(h) * fz};
        };
        road_.push_back(meshPiece("box", local(0, -0.1f, 0), rot, {2 * halfWidth, 0.2, full}));
        if (depth > 1.5f)
            bank_.push_back(
                meshPiece("box", local(0, -depth / 2 - 0.1f, 0), rot, {2 * halfWidth + 0.8f, depth - 0.2f, full}));
        if (rails)
            for (float side : {-1.0f, 1.0f})
                rail_.push_back(meshPiece("box", local(side * (halfWidth + 0.2f), 0.35f, 0), rot, {0.4, 0.7, full}));
        // Dashes down the middle and red and white blocks along the edges.
        for (float d = -slopeLength / 2 + 2; d < slopeLength / 2 - 1; d += 8)
            lines_.push_back(meshPiece("box", local(0, 0.01f, d + 1.5f), rot, {0.25, 0.02, 3}));
        if (kerbs)
            for (float d = -slopeLength / 2; d < slopeLength / 2 - 0.5f; d += 3) {
                const bool red = (kerbCount_++ % 2) == 0;
                for (float side : {-1.0f, 1.0f})
                    (red ? kerbRed_ : kerbWhite_)
                        .push_back(
                            meshPiece("box", local(side * (halfWidth - 0.5f), 0.02f, d + 1.5f), rot, {1.0, 0.04, 3}));
            }
        advance(length);
        y_ += rise;
        samples_.back().y = y_;
    }

    // The road reaches back behind the start line, so the whole of a car standing at the
    // start is on it. Laid last, with nothing of the course's own (samples, safe points,
    // the route) and its collider after every other, so the course in front is the same.
    void runIn() {
        const float x = x_, y = y_, z = z_, s = s_, heading = heading_, halfWidth = halfWidth_;
        const std::size_t samples = samples_.size();
        x_ = 0, y_ = 0, z_ = -kRunIn, heading_ = 0, halfWidth_ = kRoadWidth / 2;
        surface(kRunIn, 0, halfWidth_);
        x_ = x, y_ = y, z_ = z, s_ = s, heading_ = heading, halfWidth_ = halfWidth;
        samples_.resize(samples);
    }

    std::string road(float length) {
        if (!(length > 0)) return "a road needs a length above 0";
        safeHere(std::min(10.0f, length / 2));
        for (float d = 0; d < length; d += 15) waypoint(0, d, -1);
        surface(length, 0, halfWidth_);
        return "";
    }

    // A bend of `angle` degrees (positive: to the right) on a circle of `radius` metres.
    std::string curve(float angle, float radius) {
        if (!(std::abs(angle) > 0) || std::abs(angle) > 120)
            return "a curve needs an angle from -120 to 120 degrees, not 0";
        if (!(radius >= 15)) return "a curve needs a radius of at least 15 m";
        if (std::abs(heading_ + angle) > kMaxTurn)
            return fmt::format("the course would head {:.0f} degrees off its line; keep within {:.0f}",
                               heading_ + angle, kMaxTurn);
        safeHere();
        // Slow enough to hold the line round the bend, for the autopilot.
        const float kmh = std::min(kCruiseKmh, 3.6f * std::sqrt(5.0f * radius));
        hintBack(15, kmh);
        const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(angle) / 7.5f)));
        const float delta = angle / static_cast<float>(steps);
        const float chord = 2 * radius * std::sin(std::abs(delta) * kDeg / 2);
        const float overlap = 2 * halfWidth_ * std::tan(std::abs(delta) * kDeg / 2) + 0.3f;
        for (int i = 0; i < steps; ++i) {
            heading_ += delta / 2;
            surface(chord, 0, halfWidth_, true, overlap);
            heading_ += delta / 2;
            waypoint(0, 0, -1);
        }
        waypoint(0, 10, kCruiseKmh);
        return "";
    }

    std::string slope(float rise, float length) {
        if (!(length > 0)) return "a slope needs a length above 0";
        if (std::abs(rise) > 0.3f * length) return "a slope may climb or drop at most 3 m in 10";
        if (y_ + rise < -1e-3f) return "a slope may not go below the ground";
        safeHere();
        for (float d = 0; d < length; d += 12) waypoint(0, d, -1);
        surface(length, rise, halfWidth_);
        if (y_ < 1e-3f) y_ = 0;
        return "";
    }

    // The walls of a pit under a gap or a bridge: a car that falls in stays there.
    void pit(float length) {
        json walls = obj(fmt::format("Pit{}", segments_++));
        walls["position"] = at(0, length / 2);
        walls["position"][1] = 0;
        walls["rotation"] = {0, heading_, 0};
        for (float side : {-1.0f, 1.0f})
            add(walls,
                boxCollider({0.6, y_ + 1.5f, length + 1}, false, {side * (kRoadWidth / 2 + 0.5f), (y_ + 1.5f) / 2, 0}));
        for (float side : {-1.0f, 1.0f}) {
            json p = at(side * (kRoadWidth / 2 + 0.5f), length / 2);
            p[1] = (y_ + 1.5f) / 2;
            bank_.push_back(meshPiece("box", p, {0, heading_, 0}, {0.6, y_ + 1.5f, length + 1}));
        }
        colliders_["children"].push_back(walls);
    }

    // A hole in a raised road, with a kicker at its lip: too slow and the car drops in.
    std::string gap(float length) {
        if (!(length > 0)) return "a gap needs a length above 0";
        if (length > 24) return "a gap may be at most 24 m long";
        if (y_ < kPitHeight)
            return fmt::format("a gap needs the road at least {} m up: put a slope before it", kPitHeight);
        runUps_.push_back(s_);
        // Flying off a 1:7 kicker and landing 0.8 m lower, with a margin.
        const float kmh = 3.6f * std::sqrt(9.81f * (length + 4) / 0.28f) * 0.62f + 10;
        hintBack(45, std::max(kCruiseKmh, kmh));
        json kicker = obj("Kicker");
        add(kicker, mesh("wedge", {2 * halfWidth_ - 1, 0.8, 5.6}, {0.95, 0.55, 0.15}));
        add(kicker, {{"type", "ConvexHullCollider"}});
        kicker["position"] = at(0, -2.8f, 0.4f);
        kicker["rotation"] = {0, heading_, 0};
        root_["children"].push_back(kicker);
        pit(length);
        waypoint(0, length + 12, -1);
        advance(length);
        return "";
    }

    // A narrow deck over a pit, with low kerbs that will not hold a car that slides.
    std::string bridge(float length, float width) {
        if (!(length > 0)) return "a bridge needs a length above 0";
        if (!(width >= 4) || width > kRoadWidth) return "a bridge needs a width from 4 to 12 m";
        if (y_ < kPitHeight)
            return fmt::format("a bridge needs the road at least {} m up: put a slope before it", kPitHeight);
        hintBack(20, 60);
        // Angled rails take the full road in to the deck, so a car that keeps straight on
        // along the outer half of the road is guided onto it, not into the pit.
        // They stand on a straight of their own, so a bend just before cannot turn them
        // off the road.
        if (width < kRoadWidth - 0.5f) {
            surface(kFunnelRun, 0, halfWidth_);
            funnel(0, width, kFunnelRun, true);
        }
        pit(length);
        json deck = obj(fmt::format("Deck{}", segments_++));
        deck["position"] = at(0, length / 2);
        deck["rotation"] = {0, heading_, 0};
        add(deck, boxCollider({width, 0.6, length + 0.5f}, false, {0, -0.3, 0}));
        for (float side : {-1.0f, 1.0f})
            add(deck, boxCollider({0.3, 0.25, length}, false, {side * (width / 2 - 0.15f), 0.125, 0}));
        colliders_["children"].push_back(deck);
        road_.push_back(meshPiece("box", at(0, length / 2, -0.3f), {0, heading_, 0}, {width, 0.6, length + 0.5f}));
        for (float side : {-1.0f, 1.0f}) {
            rail_.push_back(meshPiece("box", at(side * (width / 2 - 0.15f), length / 2, 0.125f), {0, heading_, 0},
                                      {0.3, 0.25, length}));
            for (float d = 4; d < length - 2; d += 8)
                trunks_.push_back(
                    meshPiece("box", at(side * (width / 2 - 0.2f), d, -y_ / 2), {0, heading_, 0}, {0.5, y_, 0.5}));
        }
        for (float d = 0; d < length; d += 10) waypoint(0, d, -1);
        advance(length);
        waypoint(0, 8, kCruiseKmh);
        return "";
    }

    // Rails drawn in to `width` for a stretch, funnelled in and out.
    std::string narrow(float length, float width) {
        if (!(length > 0)) return "a narrow stretch needs a length above 0";
        if (!(width >= 4.5f) || width >= kRoadWidth) return "a narrow stretch needs a width from 4.5 m to under 12 m";
        hintBack(20, 60);
        // Angled rails guide the car in, so the narrow rails' ends are never met head-on.
        funnel(0, width, kFunnelRun, true);
        funnel(length, width, kFunnelRun, false);
        const float keep = halfWidth_;
        halfWidth_ = width / 2;
        for (float d = 0; d < length; d += 12) waypoint(0, d, -1);
        surface(length, 0, halfWidth_, false);
        halfWidth_ = keep;
        waypoint(0, 8, kCruiseKmh);
        return "";
    }

    // A pair of angled rails between the full road and a stretch `width` wide, `run`
    // metres long, meeting the stretch at `lz` metres from here: in before it, or out
    // after it.
    void funnel(float lz, float width, float run, bool in) {
        const float inset = kRoadWidth / 2 - width / 2;
        for (float side : {-1.0f, 1.0f}) {
            const float ang = (in ? 1 : -1) * side * -std::atan2(inset, run) / kDeg;
            json f = obj(fmt::format("Funnel{}", segments_++));
            f["position"] =
                at(side * (kRoadWidth / 2 + width / 2) / 2 + side * 0.2f, lz + (in ? -run : run) / 2, 0.35f);
            f["rotation"] = {0, heading_ + ang, 0};
            const float len = std::hypot(run, inset) + 0.4f;
            add(f, boxCollider({0.4, 0.7, len}));
            rail_.push_back(meshPiece("box", f["position"], f["rotation"], {0.4, 0.7, len}));
            colliders_["children"].push_back(f);
        }
    }

    // A safe point (where a stuck car may be put back: the middle of the road, facing
    // along it) `into` metres into the piece about to be laid; a road's lies well clear
    // of a trap that may stand just before it.
    void safeHere(float into = 3) {
        const json p = at(0, into, kCarLift);
        safe_.push_back({s_ + into, p[0].get<float>(), p[1].get<float>(), p[2].get<float>(), heading_});
    }

    // The course's safe points, in course order, the start first; none in the run-up
    // to a gate or a gap, nor between the two.
    void safePoints() {
        json positions = json::array(), headings = json::array();
        auto put = [&](const Sample& p) {
            positions.push_back({x0_ + p.x, p.y, p.z});
            headings.push_back(p.heading);
        };
        put({0, 0, kCarLift, 0, 0});
        for (const Sample& p : safe_) {
            bool inRunUp = p.s < 8;  // the start stands for the first piece
            for (float end : runUps_)
                if (p.s > end - kRunUp && p.s < end + 1) inRunUp = true;
            if (!inRunUp) put(p);
        }
        json points = obj("SafePoints");
        add(points, {{"type", "SafePoints"}, {"positions", positions}, {"headings", headings}});
        root_["children"].push_back(points);
    }

    std::string gate(float kmh) {
        if (!(kmh > 0)) return "a gate needs a speed above 0";
        // Gather speed well before the gate: it stops a car that is not faster.
        hintBack(40, kmh + 28);
        runUps_.push_back(s_);
        json g = obj("Gate");
        add(g, {{"type", "SpeedChecker"},
                {"speed", static_cast<int>(kmh)},
                {"TooSlow", "Canvas/TooSlow"},
                {"Warning", "Canvas/GamePlayUI/GateWarning"},
                {"WarningText", "Canvas/GamePlayUI/GateWarning/Text"}});
        add(g, boxCollider({2 * halfWidth_, 4, 1}, true, {0, 2, 0}));
        for (float side : {-1.0f, 1.0f}) {
            json& post = child(g, obj(side < 0 ? "PostL" : "PostR", {side * (halfWidth_ + 0.6f), 2.2, 0}));
            add(post, mesh("box", {0.5, 4.4, 0.5}, {0.95, 0.75, 0.1}));
        }
        json& banner = child(g, obj("Banner", {0, 4.6, 0}));
        add(banner, mesh("box", {2 * halfWidth_ + 2, 0.7, 0.3}, {0.95, 0.3, 0.15}));
        // The speed it asks, in big figures on a white board above the banner, facing the
        // car that comes up to it.
        json& sign = child(g, obj("Sign", {0, 5.75, 0}));
        add(sign, mesh("box", {3.6, 1.8, 0.2}, {0.85, 0.1, 0.1}));
        json& board = child(sign, obj("Board", {0, 0, -0.06}));
        add(board, mesh("box", {3.2, 1.45, 0.12}, {0.97, 0.97, 0.97}));
        json& figures = child(sign, obj("Speed", {0, 0, -0.14}));
        json figure = mesh("box", {1, 1, 1}, {0.08, 0.08, 0.08}, "matte", false);
        figure["pieces"] = segmentFigures(static_cast<int>(kmh), 1.1f, 0.16f);
        add(figures, figure);
        place(g, 0);
        surface(2, 0, halfWidth_);
        return "";
    }

    std::string jump(float height, float length) {
        if (!(height > 0) || !(length > 0)) return "a jump needs a height and a length above 0";
        if (height > 0.4f * length) return "a jump may rise at most 4 m in 10";
        hintBack(25, kCruiseKmh + 8);
        json ramp = obj("Ramp");
        add(ramp, mesh("wedge", {8, height, length}, {0.95, 0.55, 0.15}));
        add(ramp, {{"type", "ConvexHullCollider"}});
        ramp["position"] = at(0, length / 2, height / 2);
        ramp["rotation"] = {0, heading_, 0};
        root_["children"].push_back(ramp);
        surface(length + 28, 0, halfWidth_);  // the ramp and the flight
        waypoint(0, 0, kCruiseKmh);
        return "";
    }

    // A beam on a post that swings across one half of the road, a weight bobbing on it.
    std::string arm(float side) {
        json a = obj("Arm");
        const float postX = side > 0 ? halfWidth_ + 1.5f : -halfWidth_ - 1.5f;
        add(a, {{"type", "DT_01CS"}});
        const float reach = side > 0 ? -1.0f : 1.0f;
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
        // Long enough to sweep past the middle of the road: the far half is the safe one.
        json& beam = child(pivot, obj("Beam", {reach * 4.2f, 0, 0}));
        add(beam, mesh("box", {8.4, 0.5, 0.5}, {0.9, 0.15, 0.15}));
        add(beam, kinematic());
        add(beam, boxCollider({8.4, 0.5, 0.5}));
        json& weight = child(beam, obj("Weight", {reach * 2.5f, -0.2, 0}));
        add(weight, mesh("box", {0.8, 0.8, 0.8}, {0.2, 0.2, 0.22}));
        place(a, postX);
        dodge(side);
        return "";
    }

    // A spinning saw blade standing beside the line, its collider turning with it.
    std::string blade(float x) {
        json b = obj("Blade");
        add(b, {{"type", "DT_04CS"}});
        const json spin = {{0, {0, 0, 0}}, {0.5, {180, 0, 0}}, {1, {360, 0, 0}}};
        add(b, {{"type", "AnimationPlayer"},
                {"clips",
                 {clip("blade_col1", 1, 1, {track("Collider", "rotation", spin)}),
                  clip("blade1", 1, 0, {track("Disc", "rotation", spin)})}}});
        json& disc = child(b, obj("Disc", {0, 1.3, 0}));
        json& discShape = child(disc, obj("Shape", {0, 0, 0}, {0, 0, 90}));
        add(discShape, mesh("cylinder", {2.6, 0.15, 2.6}, {0.8, 0.82, 0.86}, "glossy"));
        json& collider = child(b, obj("Collider", {0, 1.3, 0}));
        add(collider, kinematic());
        add(collider, boxCollider({0.3, 2.4, 2.4}));
        json& housing = child(b, obj("Housing", {0, 0.15, 0}));
        add(housing, mesh("box", {0.8, 0.3, 2.8}, {0.25, 0.25, 0.28}));
        place(b, x);
        dodge(x);
        return "";
    }

    // A log barrier over one half of the road that rises and falls.
    std::string log(float side) {
        const float x = side >= 0 ? 3.0f : -3.0f;
        json l = obj("Log");
        add(l, {{"type", "DT_03CS"}});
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
        // Solid, so the chase camera stops short of it instead of looking out from inside.
        add(tower, boxCollider({0.8, 5, 0.8}));
        place(l, x);
        dodge(x);
        return "";
    }

    // A blade hanging from a gantry, swinging across one side of the road.
    std::string pendulum(float x) {
        json p = obj("Pendulum");
        add(p, {{"type", "DT_05CS"}});
        add(p, {{"type", "AnimationPlayer"},
                {"clips",
                 {clip("blade2", 2.4f, 0,
                       {track("Pivot", "rotation", {{0, {0, 0, -50}}, {1.2, {0, 0, 50}}, {2.4, {0, 0, -50}}})})}}});
        json& beam = child(p, obj("Gantry", {0, 6.4, 0}));
        add(beam, mesh("box", {5, 0.4, 0.4}, {0.3, 0.3, 0.35}));
        json& pivot = child(p, obj("Pivot", {0, 6.2, 0}));
        json& rod = child(pivot, obj("Rod", {0, -2.6, 0}));
        add(rod, mesh("box", {0.12, 5, 0.12}, {0.5, 0.5, 0.55}));
        json& blade = child(pivot, obj("Blade", {0, -5.3, 0}));
        add(blade, mesh("box", {0.25, 1.4, 2.4}, {0.85, 0.86, 0.9}, "glossy"));
        add(blade, kinematic());
        add(blade, boxCollider({0.25, 1.4, 2.4}));
        place(p, x);
        dodge(x);
        return "";
    }

    // A turnstile bar that spins once something has set it going.
    std::string spinner(float x) {
        json s = obj("Spinner");
        add(s, {{"type", "DT_02CS"}});
        add(s,
            {{"type", "AnimationPlayer"},
             {"playOnStart", "spin"},
             {"clips",
              {clip("spin", 4, 0, {track("Bar", "rotation", {{0, {0, 0, 0}}, {2, {0, 180, 0}}, {4, {0, 360, 0}}})})}}});
        json& hub = child(s, obj("Hub", {0, 0.6, 0}));
        add(hub, mesh("cylinder", {0.7, 1.2, 0.7}, {0.3, 0.3, 0.35}));
        json& bar = child(s, obj("Bar", {0, 0.9, 0}));
        add(bar, mesh("box", {6.2, 0.4, 0.4}, {0.95, 0.85, 0.1}));
        add(bar, kinematic());
        add(bar, boxCollider({6.2, 0.4, 0.4}));
        place(s, x);
        dodge(x);
        return "";
    }

    // Spikes that shoot up when anything enters the zone before them.
    std::string spikes(float x) {
        json trap = obj("SpikeTrap");
        add(trap, {{"type", "DT_06CS"}});
        add(trap, boxCollider({2 * halfWidth_, 3, 4}, true, {0, 1.5, 0}));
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
            json& spike = child(
                field, obj(fmt::format("Spike{}", i), {-1.6f + 0.64f * static_cast<float>(i), 0.1, 0}, {0, 45, 0}));
            add(spike, mesh("box", {0.25, 0.9, 0.25}, {0.75, 0.75, 0.8}, "glossy"));
        }
        child(trap, field);
        place(trap, 0);
        dodge(x, 14);
        advance(4);
        return "";
    }

    // A truck sharing the road: it drives ahead on the lane `lane` m right of the middle
    // at its own pace for `length` metres, then starts again; the road is laid with it.
    std::string traffic(float speed, float lane, float length) {
        if (!(speed > 0)) return "traffic needs a speed above 0";
        if (!(length >= 30)) return "traffic needs a lane of at least 30 m";
        if (std::abs(lane) > halfWidth_ - 1.5f) return "traffic needs its lane on the road";
        json l = obj("TrafficLane");
        json& truck = child(l, obj("Truck", {0, 1.1, 0}));
        add(truck, {{"type", "Traffic"}, {"speed", speed}});
        add(truck, kinematic());
        add(truck, boxCollider({2.2, 2.2, 5}));
        add(truck, mesh("box", {2.2, 2.2, 5}, {0.2, 0.45, 0.85}));
        json& cab = child(truck, obj("Cab", {0, 0.2, 2.9}));
        add(cab, mesh("box", {2.2, 1.8, 1}, {0.9, 0.9, 0.92}));
        json& end = child(l, obj("LaneEnd", {0, 1, length}));
        end["tag"] = "repos";
        add(end, boxCollider({3, 4, 2}, true));
        place(l, lane);
        // Overtake on the other half of the road, the whole lane long.
        const float aside = lane > 0 ? -3.5f : 3.5f;
        for (float d = -8; d <= length + 6; d += 8) waypoint(aside, d, -1, true);
        surface(length, 0, halfWidth_);
        return "";
    }

    // A truck crossing the road from left to right over and over; the road has no
    // rails where it crosses. The autopilot waits for it to pass.
    std::string crossing(float speed) {
        if (!(speed > 0)) return "crossing traffic needs a speed above 0";
        constexpr float half = 40;
        json l = obj("CrossingLane");
        json& truck = child(l, obj("Truck", {0, 1.1, 0}));
        add(truck, {{"type", "Traffic"}, {"speed", speed}});
        add(truck, kinematic());
        add(truck, boxCollider({2.2, 2.2, 5}));
        add(truck, mesh("box", {2.2, 2.2, 5}, {0.85, 0.75, 0.15}));
        json& cab = child(truck, obj("Cab", {0, 0.2, 2.9}));
        add(cab, mesh("box", {2.2, 1.8, 1}, {0.9, 0.9, 0.92}));
        json& end = child(l, obj("LaneEnd", {0, 1, 2 * half}));
        end["tag"] = "repos";
        add(end, boxCollider({3, 4, 2}, true));
        l["position"] = at(-half, 7);
        l["rotation"] = {0, heading_ + 90, 0};
        const std::string truckPath = fmt::format("Levels/Level{}/CrossingLane{}/Truck", level_, crossings_);
        l["name"] = fmt::format("CrossingLane{}", crossings_++);
        root_["children"].push_back(l);
        road_.push_back(meshPiece("box", at(0, 7, -0.12f), {0, heading_, 0}, {2 * half, 0.2, 7}));
        waypoint(0, 7, -1);
        waypoints_.back().yieldTo = truckPath;
        waypoints_.back().yieldAt = at(0, 7);
        surface(14, 0, halfWidth_, false, 0, false);
        return "";
    }

    std::string finish() {
        hintBack(30, 55);
        json f = obj("Finish");
        add(f, {{"type", "McompChecker"}, {"confetti", fmt::format("Levels/Level{}/Finish/Confetti", level_)}});
        add(f, boxCollider({2 * halfWidth_, 4, 4}, true, {0, 2, 0}));
        for (float side : {-1.0f, 1.0f}) {
            json& post = child(f, obj(side < 0 ? "PostL" : "PostR", {side * (halfWidth_ + 0.6f), 2.6, 0}));
            add(post, mesh("box", {0.6, 5.2, 0.6}, {0.95, 0.95, 0.95}));
        }
        json& banner = child(f, obj("Checks", {0, 5.4, 0}));
        json checks = json::array();
        for (int i = 0; i < 14; i += 2)
            checks.push_back(meshPiece("box", {-6.5f + static_cast<float>(i), 0, 0}, {0, 0, 0}, {1, 0.8, 0.3}));
        json dark = mesh("box", {1, 1, 1}, {0.1, 0.1, 0.1});
        dark["pieces"] = checks;
        add(banner, dark);
        json& light = child(f, obj("Board", {0, 5.4, 0.05}));
        add(light, mesh("box", {14, 0.8, 0.25}, {0.97, 0.97, 0.97}));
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
        // The finish cheers as the confetti flies.
        add(confetti, {{"type", "SoundOnShow"}, {"clip", "confetti"}});
        f["children"].push_back(confetti);
        json where = at(0, 5);
        finishZ_ = where[2].get<float>();
        place(f, 0, 5);
        // The run-out: flat road to brake on, closed by the ending point.
        surface(kRunOff, 0, halfWidth_, true);
        finished_ = true;
        return "";
    }

    // A slow-motion zone over the last `back` metres laid (the jump just before it):
    // "scene" eases into a one-shot slow-motion shot, "cam" keeps slow motion while the
    // car is inside.
    std::string zone(const std::string& kind, float back) {
        if (kind != "scene" && kind != "cam") return "a zone is \"scene\" or \"cam\", not \"" + kind + "\"";
        if (!(back > 0) || back > s_) return "a zone needs a length above 0 that lies on the course laid so far";
        const Sample mid = sampleAt(s_ - back / 2);
        json z = obj(kind == "scene" ? "SlowShot" : "SlowZone", {mid.x, mid.y, mid.z}, {0, mid.heading, 0});
        add(z, {{"type", kind == "scene" ? "SceneSlower" : "CamSlower"},
                {"SMCam", "MainCamera"},
                {"chaseCam", "MainCamera"}});
        add(z, boxCollider({kRoadWidth, 10, back}, true, {0, 5, 0}));
        root_["children"].push_back(z);
        return "";
    }

    // The autopilot keeps to the other half of the road past a hazard on one side.
    void dodge(float side, float span = 10) {
        const float x = side > 0 ? -3.0f : 3.0f;
        if (std::abs(side) < 0.5f) return;
        waypoint(x, -span, -1, true);
        waypoint(x, 0, -1, true);
        waypoint(x, span * 0.6f, -1, true);
        surface(4, 0, halfWidth_);
    }

    Sample sampleAt(float s) const {
        if (s <= samples_.front().s) return samples_.front();
        for (std::size_t i = 1; i < samples_.size(); ++i)
            if (samples_[i].s >= s) {
                const Sample& a = samples_[i - 1];
                const Sample& b = samples_[i];
                const float t = b.s > a.s ? (s - a.s) / (b.s - a.s) : 0;
                return {s, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, b.heading};
            }
        return samples_.back();
    }

    // From `distance` before here on, hold `kmh`.
    void hintBack(float distance, float kmh) {
        const Sample p = sampleAt(s_ - distance);
        waypoints_.push_back({s_ - distance, p.x, p.y, p.z, kmh});
    }

    void waypoint(float lx, float lz, float kmh, bool aside = false) {
        const json p = at(lx, lz);
        Waypoint w{s_ + lz, p[0].get<float>(), p[1].get<float>(), p[2].get<float>(), kmh};
        w.aside = aside;
        waypoints_.push_back(w);
    }

    void route() {
        std::stable_sort(waypoints_.begin(), waypoints_.end(),
                         [](const Waypoint& a, const Waypoint& b) { return a.s < b.s; });
        // Keep a dodge's sideways points: drop only the middle points that fall inside one.
        std::vector<Waypoint> kept;
        for (const Waypoint& w : waypoints_) {
            bool shadowed = false;
            if (!w.aside && w.kmh < 0 && w.yieldTo.empty())
                for (const Waypoint& o : waypoints_)
                    if (o.aside && std::abs(o.s - w.s) < 7) shadowed = true;
            if (!shadowed && w.s > 4) kept.push_back(w);
        }
        json r = obj("Route");
        add(r, {{"type", "WaypointContainer"}});
        int i = 0;
        for (const Waypoint& w : kept) {
            json& p = child(r, obj(fmt::format("W{}", i++), {w.x, w.y + 0.5f, w.z}));
            if (w.kmh >= 0 || !w.yieldTo.empty()) {
                json hint = {{"type", "WaypointSpeed"}, {"kmh", w.kmh >= 0 ? w.kmh : kCruiseKmh}};
                if (!w.yieldTo.empty()) {
                    hint["yieldTo"] = w.yieldTo;
                    hint["yieldAt"] = {x0_ + w.yieldAt[0].get<float>(), w.yieldAt[1], w.yieldAt[2]};
                }
                add(p, hint);
            }
        }
        root_["children"].push_back(r);
    }

    // True when (x, z) keeps `clearance` from every stretch of the road.
    bool clearOfRoad(float x, float z, float clearance) const {
        for (const Sample& s : samples_)
            if (std::hypot(s.x - x, s.z - z) < clearance) return false;
        return true;
    }

    void trees() {
        // Deterministic scatter, so the scene file is the same on every build.
        std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(level_);
        auto rnd = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        };
        for (float s = -10; s < s_ + 40; s += 20) {
            const Sample at = sampleAt(s);
            const float h = at.heading * kDeg;
            for (float side : {-1.0f, 1.0f}) {
                const float off = side * (16 + rnd() * 30), along = rnd() * 10;
                const float size = 3 + rnd() * 3;
                const float x = at.x + std::cos(h) * off + std::sin(h) * along;
                const float z = at.z - std::sin(h) * off + std::cos(h) * along;
                if (!clearOfRoad(x, z, 13)) continue;
                trunks_.push_back(meshPiece("cylinder", {x, size * 0.25f, z}, {0, 0, 0}, {0.5, size * 0.5f, 0.5}));
                crowns_.push_back(
                    meshPiece("sphere", {x, size * 0.7f, z}, {0, 0, 0}, {size * 0.7f, size * 0.8f, size * 0.7f}));
            }
        }
    }

    // Low rounded hills far off on both sides, so the horizon is not a flat line.
    void hills() {
        for (int i = 0; i * 140.0f < z_ + 300; ++i)
            for (float side : {-1.0f, 1.0f}) {
                const float size = 90 + static_cast<float>((i * 37 + (side > 0 ? 11 : 0)) % 60);
                hills_.push_back(meshPiece(
                    "sphere",
                    {side * (125 + static_cast<float>((i * 53) % 40)), 0, -60 + 140.0f * static_cast<float>(i)},
                    {0, 0, 0}, {size, size * 0.45f, size}));
            }
    }

    int level_;
    Theme theme_;
    float x0_;
    // The end of the course so far, in the level's space.
    float x_ = 0, y_ = 0, z_ = 0, s_ = 0, heading_ = 0;
    float halfWidth_ = kRoadWidth / 2;
    float finishZ_ = 0;
    bool finished_ = false;
    int segments_ = 0, kerbCount_ = 0, crossings_ = 0;
    json root_;
    json colliders_ = obj("Track");
    std::vector<Waypoint> waypoints_;
    std::vector<Sample> samples_;
    std::vector<Sample> safe_;   // where a stuck car may be put back
    std::vector<float> runUps_;  // where gates and gaps begin, along the course
    std::vector<json> road_, bank_, rail_, kerbRed_, kerbWhite_, lines_, trunks_, crowns_, hills_;
};

}  // namespace

std::string buildCourse(int number, const json& level, const std::string& where, Course& out) {
    Theme theme;
    const std::string themeName = level.value("theme", "meadow");
    if (const std::string problem = themeOf(themeName, theme); !problem.empty()) return where + ".theme: " + problem;
    CourseWriter writer(number, theme);
    const json& pieces = level["pieces"];
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const json& p = pieces[k];
        std::string problem;
        if (p.is_array() && !p.empty() && p[0] == "zone")
            problem = p.size() > 1 && p[1].is_string() ? writer.zoneFrom(p)
                                                       : "a zone is [\"zone\", \"scene\"|\"cam\", metres]";
        else
            problem = writer.piece(p);
        if (!problem.empty()) return fmt::format("{}.pieces[{}]: {}", where, k, problem);
    }
    if (!writer.finished()) return where + ".pieces: expected a \"finish\" piece";
    out.root = writer.take(out.length, out.ending);
    out.originX = writer.originX();
    return "";
}

}  // namespace builder
