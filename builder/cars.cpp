#include "builder/cars.h"

#include <fmt/format.h>

#include <map>
#include <string>

#include "builder/scene_json.h"

namespace builder {

const std::array<CarLook, state::kCarCount> kCars = {{{{0.85f, 0.12f, 0.12f}, 0.55f, 4.3f},
                                                      {{0.15f, 0.35f, 0.85f}, 0.57f, 4.3f},
                                                      {{0.75f, 0.77f, 0.8f}, 0.6f, 4.5f},
                                                      {{0.95f, 0.95f, 0.95f}, 0.62f, 4.4f},
                                                      {{0.98f, 0.55f, 0.1f}, 0.66f, 4.6f},
                                                      {{0.1f, 0.15f, 0.35f}, 0.68f, 4.5f},
                                                      {{0.08f, 0.08f, 0.1f}, 0.72f, 4.6f},
                                                      {{0.55f, 0.2f, 0.75f}, 0.75f, 4.5f}}};

std::string carName(int index) { return std::string(state::kCarKeys[static_cast<std::size_t>(index)]); }

namespace {

// How the bodywork takes a knock. The panels are cut into a fine grid so a dent stays
// where it was hit; a kerb tap or a parking bump (below minImpact, m/s of closing
// speed) leaves no mark, and a panel counts as wrecked only once a good share of it
// is pushed in all the way.
constexpr int kPanelCuts = 6;
json bodywork(json extra = json::object()) {
    json deform = {{"type", "DeformablePart"}, {"radius", 0.45},           {"maxDisplacement", 0.12},
                   {"minImpact", 4.5},         {"deformPerImpact", 0.005}, {"fullDamageShare", 0.25}};
    for (auto& [k, v] : extra.items()) deform[k] = v;
    return deform;
}

// The body and the hood crumple as a whole front end: a wide dent, and a hit that crushes
// only their nose still counts as a good share of them.
const json kCrumpleZone = {{"fullDamageShare", 0.06}, {"radius", 0.9}, {"deformPerImpact", 0.01}};

json panel(json size, json color, const std::string& material) {
    json m = mesh("box", std::move(size), std::move(color), material);
    m["segments"] = kPanelCuts;
    return m;
}

json part(const std::string& name, json pos, json size, json color, json extra = json::object(),
          const std::string& material = "glossy") {
    json p = obj(name, pos);
    add(p, panel(size, color, material));
    add(p, boxCollider(size));
    add(p, bodywork(std::move(extra)));
    return p;
}

}  // namespace

json car(int index) {
    const CarLook& look = kCars[static_cast<std::size_t>(index)];
    const json paint = {look.paint[0], look.paint[1], look.paint[2]};
    const float l = look.length;
    json c = obj(carName(index), {0, 0.9, 0});
    c["tag"] = "Player";
    add(c, {{"type", "VehicleController"}, {"carIndex", index}});
    // Its mass and balance come from the car data (content/cars.json) when the body is built.
    add(c, {{"type", "RigidBody"}});
    add(c, panel({1.84, 0.5, l}, paint, "glossy"));
    // The body's collider reaches out to the bumpers' faces, so a head-on hit dents the
    // body as well as the bumper instead of the bumper taking all of it.
    add(c, boxCollider({1.84, 0.5, l + 0.42f}));
    // The body is the biggest panel: a hit crushes only its end, which must still count.
    add(c, bodywork(kCrumpleZone));
    add(c, {{"type", "carCrashManager"},
            {"vehicle", fmt::format("Cars/{}", carName(index))},
            {"CrashDamage", look.crashDamage},
            {"Bust", "Canvas/Bust"},
            {"HealthBar", "Canvas/GamePlayUI/HealthBar"},
            {"carImage", "Canvas/GamePlayUI/CarImage"}});
    const json glass = {0.15, 0.2, 0.28};
    const json dark = {0.12, 0.12, 0.13};
    c["children"].push_back(part("Cabin", {0, 0.47, -0.25}, {1.5, 0.46, l * 0.45f}, glass, json::object(), "glass"));
    // The hood's collider reaches the nose, so a hit at hood height (a log, an arm) meets
    // it along with the bumper, and a crushed front end throws the hood open.
    json hood = part("Hood", {0, 0.28, l * 0.34f}, {1.74, 0.08, l * 0.28f}, paint,
                     {{"detachable", true}, {"hinged", true}, {"hingeAnchor", {0, 0, -l * 0.14f}}});
    for (json& comp : hood["components"])
        if (comp["type"] == "DeformablePart")
            for (auto& [k, v] : kCrumpleZone.items()) comp[k] = v;
    const float nose = l / 2 + 0.21f - l * 0.48f;
    for (json& comp : hood["components"])
        if (comp["type"] == "BoxCollider") {
            comp["size"] = {1.74, 0.08, l * 0.28f + nose};
            comp["center"] = {0, 0, nose / 2};
        }
    c["children"].push_back(hood);
    c["children"].push_back(part("Boot", {0, 0.28, -l * 0.4f}, {1.74, 0.08, l * 0.18f}, paint,
                                 {{"detachable", true}, {"hinged", true}, {"hingeAnchor", {0, 0, l * 0.09f}}}));
    c["children"].push_back(
        part("BumperFront", {0, -0.12, l / 2 + 0.1f}, {1.86, 0.28, 0.22}, dark, {{"detachable", true}}, "matte"));
    c["children"].push_back(
        part("BumperRear", {0, -0.12, -l / 2 - 0.1f}, {1.86, 0.28, 0.22}, dark, {{"detachable", true}}, "matte"));
    c["children"].push_back(part("DoorLeft", {-0.94, 0.05, 0}, {0.06, 0.42, l * 0.3f}, paint, {{"detachable", true}}));
    c["children"].push_back(part("DoorRight", {0.94, 0.05, 0}, {0.06, 0.42, l * 0.3f}, paint, {{"detachable", true}}));
    // The spoiler is fixed trim: a part of its own would make every panel count for less.
    json& spoiler = child(c, obj("Spoiler", {0, 0.42, -l / 2 + 0.15f}));
    add(spoiler, mesh("box", {1.6, 0.06, 0.3}, dark, "matte"));
    for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        json w = obj(wheel);
        json& tyre = child(w, obj("Tyre", {0, 0, 0}, {0, 0, 90}));
        add(tyre, mesh("cylinder", {0.68, 0.26, 0.68}, {0.08, 0.08, 0.08}, "matte"));
        json& hub = child(w, obj("Hub", {0, 0, 0}, {0, 0, 90}));
        add(hub, mesh("cylinder", {0.36, 0.28, 0.36}, {0.8, 0.8, 0.82}, "glossy"));
        c["children"].push_back(w);
    }
    if (carName(index) == "police") {
        json& bar = child(c, obj("LightBar", {0, 0.76, -0.25}));
        add(bar, mesh("box", {1.0, 0.12, 0.25}, {0.2, 0.4, 1.0}, "emissive"));
    }
    return c;
}

namespace {
// Keeps what is drawn and drops what drives, collides or takes damage.
void keepLookOnly(json& o) {
    // The tags the gameplay scene looks cars up by ("Player", "effect") stay behind too.
    o.erase("tag");
    json kept = json::array();
    for (json& c : o["components"])
        if (c["type"] == "MeshFilter") kept.push_back(c);
    o["components"] = kept;
    for (json& c : o["children"]) keepLookOnly(c);
}
}  // namespace

json displayCar(int index, const platform::CarData& data) {
    json c = car(index);
    keepLookOnly(c);
    const std::array<platform::Vec3, 4> wheels = platform::wheelsAtRest(data);
    const std::map<std::string, platform::Vec3> mounts = {
        {"WheelFL", wheels[0]}, {"WheelFR", wheels[1]}, {"WheelRL", wheels[2]}, {"WheelRR", wheels[3]}};
    for (json& part : c["children"])
        if (auto it = mounts.find(part["name"].get<std::string>()); it != mounts.end())
            part["position"] = {it->second.x, it->second.y, it->second.z};
    // Standing on its tyres: the origin is this far above the floor.
    c["position"] = {0, data.wheelRadius - wheels[0].y, 0};
    return c;
}

json ghostCar(int index) {
    json c = car(index);
    keepLookOnly(c);
    // Pale and see-through, casting no shadow: the best run, not a car on the road.
    auto ghostly = [](auto&& self, json& o) -> void {
        for (json& m : o["components"]) {
            m["material"] = "glass";
            m["color"] = {0.62, 0.86, 1.0, 0.32};
            m["castShadows"] = false;
            m.erase("segments");
        }
        for (json& child : o["children"]) self(self, child);
    };
    ghostly(ghostly, c);
    return c;
}

}  // namespace builder
