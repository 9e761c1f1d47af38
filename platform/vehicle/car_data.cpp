/*
 * Turns the garage's JSON into a catalog that has a car for every garage place even when the input
 * is bad. Loading reads the file, parsing checks the document's outer shape, and each list entry
 * then overwrites a default-built CarData value by value, so a rejected value leaves its default
 * standing. Problems do not stop the work; they gather as text lines in a list handed down through
 * the stages. The service runs this once, on the first request, logs the lines and keeps the
 * result.
 */
#include "platform/vehicle/car_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/text.h"

namespace platform {

using nlohmann::json;

namespace {

// Reads one car's values, keeping the built-in value wherever the file's is unusable.
class CarReader {
public:
    // Keeps references to the JSON object and the problem list, so both must outlive the reader.
    CarReader(const json& car, std::string where, std::vector<std::string>& problems)
        : car_(car), where_(std::move(where)), problems_(problems) {}

    // A missing key is no problem: the default stays without a report. The range is checked on the
    // double, before narrowing, so a huge number is refused rather than turned into an infinite
    // float.
    void number(const char* group, const char* key, float& out, float low, float high) {
        const json* v = find(group, key);
        if (!v) return;
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < low || v->get<double>() > high) {
            bad(group, key, fmt::format("a number from {} to {}", low, high));
            return;
        }
        out = v->get<float>();
    }
    void text(const char* key, std::string& out) {
        const json* v = find(nullptr, key);
        if (!v) return;
        if (!v->is_string() || v->get<std::string>().empty()) return bad(nullptr, key, "a name");
        out = v->get<std::string>();
    }
    // Maps two words to a bool, so the file can say "all" or "rear" where the data holds
    // allWheelDrive. Other words and other types are reported and leave the value alone.
    void flag(const char* group, const char* key, bool& out, const char* yes, const char* no) {
        const json* v = find(group, key);
        if (!v) return;
        if (v->is_string() && v->get<std::string>() == yes)
            out = true;
        else if (v->is_string() && v->get<std::string>() == no)
            out = false;
        else
            bad(group, key, fmt::format("\"{}\" or \"{}\"", yes, no));
    }
    // Filled in a local first, so a bad third number cannot leave the caller's vector half
    // changed. Components must be finite but have no range limit.
    void vec3(const char* key, Vec3& out) {
        const json* v = find(nullptr, key);
        if (!v) return;
        if (!v->is_array() || v->size() != 3) return bad(nullptr, key, "[x, y, z] of numbers");
        Vec3 r;
        for (int i = 0; i < 3; ++i) {
            if (!(*v)[i].is_number() || !std::isfinite((*v)[i].get<double>()))
                return bad(nullptr, key, "[x, y, z] of numbers");
            r[i] = (*v)[i].get<float>();
        }
        out = r;
    }
    // Unusable elements are dropped while copying, and the size comparison below then notices that
    // something was dropped. The list is taken whole or not at all.
    void ratios(const char* group, const char* key, std::vector<float>& out) {
        const json* v = find(group, key);
        if (!v) return;
        std::vector<float> r;
        if (v->is_array())
            for (const json& e : *v)
                if (e.is_number() && e.get<double>() > 0 && e.get<double>() < 20) r.push_back(e.get<float>());
        // For [3.1, 0, 1.5] two of three elements survive, so the sizes differ and the list is
        // refused. A value that is not an array leaves r empty and fails here too.
        bool falling = !r.empty() && r.size() == v->size();
        // Strictly falling: two equal ratios in a row are refused as well.
        for (std::size_t i = 1; falling && i < r.size(); ++i) falling = r[i] < r[i - 1];
        if (!falling || r.size() > 8)
            return bad(group, key, "a list of 1 to 8 positive ratios, each below the one before");
        out = std::move(r);
    }
    void curve(const char* group, const char* key, std::vector<std::pair<float, float>>& out) {
        const json* v = find(group, key);
        if (!v) return;
        std::vector<std::pair<float, float>> r;
        bool ok = v->is_array() && v->size() >= 2;
        for (std::size_t i = 0; ok && i < v->size(); ++i) {
            const json& p = (*v)[i];
            // The order of the tests matters: p is known to be a pair of numbers before its
            // elements are read. Comparing with the last accepted point makes the rpm strictly
            // rising, so [[1000, 0.6], [1000, 0.9]] is refused.
            ok = p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number() && p[1].get<double>() >= 0 &&
                 p[1].get<double>() <= 1 && (r.empty() || p[0].get<float>() > r.back().first);
            if (ok) r.emplace_back(p[0].get<float>(), p[1].get<float>());
        }
        if (!ok) return bad(group, key, "a list of at least two [rpm, fraction 0..1] with rising rpm");
        out = std::move(r);
    }

private:
    // Looks in the named group, or at the top level when group is null. Null means there is
    // nothing to read, either because the key or group is absent or because the group is not an
    // object. Only the last case is reported, and once per group, or each key of a broken group
    // would repeat it. The pointer returned points into the car's JSON.
    const json* find(const char* group, const char* key) {
        const json* scope = &car_;
        if (group) {
            if (!car_.contains(group)) return nullptr;
            scope = &car_[group];
            if (!scope->is_object()) {
                if (std::find(badGroups_.begin(), badGroups_.end(), group) == badGroups_.end()) {
                    badGroups_.push_back(group);
                    bad(group, nullptr, "an object");
                }
                return nullptr;
            }
        }
        return scope->contains(key) ? &(*scope)[key] : nullptr;
    }
    // Builds the full path to the value. With "cars.json: cars[2]" as the place, the group
    // "engine" and the key "maxTorque", the line starts "cars.json: cars[2].engine.maxTorque:
    // expected".
    void bad(const char* group, const char* key, const std::string& expected) {
        std::string place = where_;
        if (group) place += fmt::format(".{}", group);
        if (key) place += fmt::format(".{}", key);
        problems_.push_back(fmt::format("{}: expected {}; the built-in value stays", place, expected));
    }

    const json& car_;
    std::string where_;
    std::vector<std::string>& problems_;
    std::vector<std::string> badGroups_;  // each reported once
};

// Begins with the defaults and lets each call replace one of them, so the limits given here are
// what the rest of the program can count on for values from the file.
CarData readCar(const json& car, const std::string& where, std::vector<std::string>& problems) {
    CarData d;
    CarReader r(car, where, problems);
    r.text("name", d.name);
    r.number(nullptr, "mass", d.mass, 100, 20000);
    r.vec3("centerOfMass", d.centerOfMass);
    r.number(nullptr, "inertiaScale", d.inertiaScale, 0.2f, 10);
    r.number("engine", "maxTorque", d.maxTorque, 10, 5000);
    r.curve("engine", "torqueCurve", d.torqueCurve);
    r.number("engine", "idleRpm", d.idleRpm, 300, 3000);
    r.number("engine", "redlineRpm", d.redlineRpm, 2000, 20000);
    r.ratios("gearbox", "ratios", d.gearRatios);
    r.number("gearbox", "reverse", d.reverseRatio, 0.5f, 10);
    r.number("gearbox", "topSpeed", d.topSpeed, 20, 500);
    r.number("gearbox", "reverseTopSpeed", d.reverseTopSpeed, 5, 100);
    r.flag("gearbox", "drive", d.allWheelDrive, "all", "rear");
    r.number("tyres", "grip", d.grip, 0.2f, 20);
    r.number("tyres", "brakeForce", d.brakeForce, 0, 100000);
    r.number("tyres", "handbrakeForce", d.handbrakeForce, 0, 100000);
    r.number("wheels", "radius", d.wheelRadius, 0.1f, 1.5f);
    r.number("wheels", "track", d.track, 0.5f, 4);
    r.number("wheels", "wheelbase", d.wheelbase, 0.5f, 8);
    r.number("wheels", "height", d.wheelHeight, -2, 2);
    r.number("wheels", "forward", d.wheelForward, -2, 2);
    r.number("suspension", "restLength", d.restLength, 0.05f, 2);
    r.number("suspension", "stiffness", d.stiffness, 1, 500);
    r.number("suspension", "compression", d.compression, 0, 50);
    r.number("suspension", "relaxation", d.relaxation, 0, 50);
    r.number("suspension", "travel", d.travel, 0.01f, 2);
    r.number("suspension", "rollInfluence", d.rollInfluence, 0, 1);
    r.number("steering", "maxAngle", d.maxSteerAngle, 1, 60);
    r.number("steering", "highSpeed", d.highSpeedSteer, 0.05f, 1);
    r.number("nitro", "drainPerSecond", d.nitroDrain, 0, 1000);
    r.number("nitro", "refillPerSecond", d.nitroRefill, 0, 1000);
    // Each value can be within its own range and the two still cross, such as idle 2500 with
    // redline 2000. Both go back to their defaults, so the pair is a matching one.
    if (d.idleRpm >= d.redlineRpm) {
        problems.push_back(
            fmt::format("{}.engine: expected idleRpm below redlineRpm; the built-in values stay", where));
        d.idleRpm = CarData{}.idleRpm;
        d.redlineRpm = CarData{}.redlineRpm;
    }
    return d;
}

}  // namespace

std::array<Vec3, 4> wheelsAtRest(const CarData& data) {
    const float drop = data.restLength * 0.67f;
    const float x = data.track * 0.5f;
    const float front = data.wheelbase * 0.5f + data.wheelForward, rear = -data.wheelbase * 0.5f + data.wheelForward;
    const float y = data.wheelHeight - drop;
    return {Vec3(-x, y, front), Vec3(x, y, front), Vec3(-x, y, rear), Vec3(x, y, rear)};
}

// Starts with a full garage of defaults, which lets the failure paths below return a fresh catalog
// as it is.
CarCatalog::CarCatalog() : cars_(kGarageSize) {}

CarCatalog CarCatalog::parse(const std::string& text, const std::string& fileName, std::vector<std::string>& problems) {
    CarCatalog catalog;
    std::string error;
    const json doc = parseJsonText(text, fileName, error);
    if (!error.empty()) {
        problems.push_back(fmt::format("{}; every car keeps its built-in data", error));
        return catalog;
    }
    // Tested from left to right: the document is const, and reading a missing key with [] from a
    // const object is not allowed, so contains() has to come first.
    if (!doc.is_object() || !doc.contains("cars") || !doc["cars"].is_array()) {
        problems.push_back(
            fmt::format("{}: cars: expected a list of cars; every car keeps its built-in data", fileName));
        return catalog;
    }
    const json& list = doc["cars"];
    // A wrong count is reported but not fatal. A list of 6 is filled up with two built-in cars at
    // the end; a list of 10 keeps all ten.
    if (list.size() != kGarageSize)
        problems.push_back(
            fmt::format("{}: cars: expected {} cars in garage order, found {}", fileName, kGarageSize, list.size()));
    // The defaults must go before the loop, or the file's cars would be added behind them and lose
    // their garage positions.
    catalog.cars_.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = fmt::format("{}: cars[{}]", fileName, i);
        if (!list[i].is_object()) {
            problems.push_back(fmt::format("{}: expected an object; the built-in car stays", where));
            // Holds the place of the bad entry, so the cars after it keep their index.
            catalog.cars_.emplace_back();
            continue;
        }
        catalog.cars_.push_back(readCar(list[i], where, problems));
    }
    while (catalog.cars_.size() < kGarageSize) catalog.cars_.emplace_back();
    return catalog;
}

CarCatalog CarCatalog::load(const std::filesystem::path& file, std::vector<std::string>& problems) {
    std::string text, why;
    if (readFileGuarded(file, FileLimits::kContent, text, why) != FileRead::Read) {
        problems.push_back(fmt::format("{}: cannot be read{}; every car keeps its built-in data", file.string(),
                                       why.empty() ? "" : " (" + why + ")"));
        return CarCatalog();
    }
    return parse(text, file.string(), problems);
}

// front() needs at least one car, which holds because both the constructor and parse() leave
// kGarageSize or more.
const CarData& CarCatalog::at(int index) const {
    if (index < 0 || index >= size()) return cars_.front();
    return cars_[static_cast<std::size_t>(index)];
}

CarCatalogService::CarCatalogService() : file_(std::filesystem::path(STUNT_CONTENT_DIR) / "cars.json") {}
CarCatalogService::CarCatalogService(std::filesystem::path file) : file_(std::move(file)) {}

// The result is kept even when loading failed, so a missing file is neither read again nor logged
// again. The reference points into this service and is valid only as long as the service lives.
const CarCatalog& CarCatalogService::catalog(Log& log) {
    if (!catalog_) {
        std::vector<std::string> problems;
        catalog_ = CarCatalog::load(file_, problems);
        for (const std::string& p : problems) log.warn("{}", p);
    }
    return *catalog_;
}

}  // namespace platform
