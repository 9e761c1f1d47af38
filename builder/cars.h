#pragma once
// The eight cars as scene objects: a body on the vehicle controller with its damage
// tracker, deformable parts (some hinged, some that come off) and four wheels.
#include <array>
#include <nlohmann/json.hpp>

namespace builder {

struct CarLook {
    const char* name;
    std::array<float, 3> paint;
    float crashDamage;
    float length;
};

// Garage order; the later cars take harder knocks before they are wrecked.
extern const std::array<CarLook, 8> kCars;

// Car `index` of the garage order, ready for the gameplay scene's "Cars" list.
nlohmann::json car(int index);

}  // namespace builder
