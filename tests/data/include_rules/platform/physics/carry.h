#pragma once
// A physics header that reaches up into the car's package for its data.
#include "platform/core/math.h"
#include "platform/vehicle/car_data.h"
