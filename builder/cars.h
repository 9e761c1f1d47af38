#pragma once
// The eight cars as scene objects: a body on the vehicle controller with its damage
// tracker, deformable parts (some hinged, some that come off) and four wheels.
#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/vehicle/car_data.h"
#include "state/keys.h"

namespace builder {

// How car `index` of the garage order looks; its name is the garage's own
// (state::kCarKeys), the one list of the eight cars.
struct CarLook {
    std::array<float, 3> paint;
    float crashDamage;
    float length;
};

// Garage order; the later cars take harder knocks before they are wrecked.
extern const std::array<CarLook, state::kCarCount> kCars;

// The name of car `index`: its object in the scenes, its ownership key, its car data.
std::string carName(int index);

// Car `index` of the garage order, ready for the gameplay scene's "Cars" list.
nlohmann::json car(int index);

// The same car for the garage's stage: the gameplay car's look only (no physics, no
// damage), standing on its wheels as the car data lays them out.
nlohmann::json displayCar(int index, const platform::CarData& data);

// The same look as a ghost of the best run: see-through, no physics and no damage. Its
// wheels are put at rest from the car data when it is made.
nlohmann::json ghostCar(int index);

}  // namespace builder
