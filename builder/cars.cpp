#include "builder/cars.h"

#include <fmt/format.h>

#include <string>

#include "builder/scene_json.h"

namespace builder {

const std::array<CarLook, 8> kCars = {{{"mustang", {0.85f, 0.12f, 0.12f}, 0.55f, 4.3f},
                                       {"mustang2", {0.15f, 0.35f, 0.85f}, 0.57f, 4.3f},
                                       {"gtr", {0.75f, 0.77f, 0.8f}, 0.6f, 4.5f},
                                       {"audi", {0.95f, 0.95f, 0.95f}, 0.62f, 4.4f},
                                       {"muscle", {0.98f, 0.55f, 0.1f}, 0.66f, 4.6f},
                                       {"bmw", {0.1f, 0.15f, 0.35f}, 0.68f, 4.5f},
                                       {"police", {0.08f, 0.08f, 0.1f}, 0.72f, 4.6f},
                                       {"skyline", {0.55f, 0.2f, 0.75f}, 0.75f, 4.5f}}};

namespace {

json part(const std::string& name, json pos, json size, json color, json extra = json::object(),
          const std::string& material = "glossy") {
    json p = obj(name, pos);
    add(p, mesh("box", size, color, material));
    add(p, boxCollider(size));
    json deform = {{"type", "DeformablePart"}};
    for (auto& [k, v] : extra.items()) deform[k] = v;
    add(p, deform);
    return p;
}

}  // namespace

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
    add(c, {{"type", "carCrashManager"},
            {"vehicle", fmt::format("Cars/{}", look.name)},
            {"CrashDamage", look.crashDamage},
            {"Bust", "Canvas/Bust"},
            {"HealthBar", "Canvas/GamePlayUI/HealthBar"},
            {"carImage", "Canvas/GamePlayUI/CarImage"}});
    const json glass = {0.15, 0.2, 0.28};
    const json dark = {0.12, 0.12, 0.13};
    c["children"].push_back(part("Cabin", {0, 0.47, -0.25}, {1.5, 0.46, l * 0.45f}, glass, json::object(), "glass"));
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
        json w = obj(wheel);
        json& tyre = child(w, obj("Tyre", {0, 0, 0}, {0, 0, 90}));
        add(tyre, mesh("cylinder", {0.68, 0.26, 0.68}, {0.08, 0.08, 0.08}, "matte"));
        json& hub = child(w, obj("Hub", {0, 0, 0}, {0, 0, 90}));
        add(hub, mesh("cylinder", {0.36, 0.28, 0.36}, {0.8, 0.8, 0.82}, "glossy"));
        c["children"].push_back(w);
    }
    if (std::string(look.name) == "police") {
        json& bar = child(c, obj("LightBar", {0, 0.76, -0.25}));
        add(bar, mesh("box", {1.0, 0.12, 0.25}, {0.2, 0.4, 1.0}, "emissive"));
    }
    return c;
}

}  // namespace builder
