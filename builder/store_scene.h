#pragma once
// The garage scene "_Store", written from the same eight cars as the gameplay scene
// (their look, and their driving figures for the information panels).
#include <nlohmann/json.hpp>

#include "platform/vehicle/car_data.h"

namespace builder {

// Bar fractions of the information panels, each in [0, 1] on a scale shared by all cars.
struct CarFigures {
    float topSpeed;      // km/h, from the gearbox's governor
    float acceleration;  // full-throttle torque per tonne of car
    float handling;      // tyre grip
    float nitro;         // seconds of boost from a full reserve
};
CarFigures carFigures(const platform::CarData& car);
// The same figures as bar fractions.
CarFigures barFractions(const CarFigures& figures);

nlohmann::json buildStoreScene(const platform::CarCatalog& cars);

}  // namespace builder
