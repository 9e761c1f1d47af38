/*
 * Turns the two steering switches into one mode and back, and gives each mode a text name.
 */
#include "platform/vehicle/vehicle_settings.h"

namespace platform {

SteeringMode VehicleSettings::steeringMode() const {
    if (useAccelerometerForSteering) return SteeringMode::Tilt;
    if (useSteeringWheelForSteering) return SteeringMode::Wheel;
    return SteeringMode::Buttons;
}

void VehicleSettings::setSteeringMode(SteeringMode mode) {
    // Each switch takes the result of its own comparison, so Buttons clears both and the two never
    // end up on together.
    useAccelerometerForSteering = mode == SteeringMode::Tilt;
    useSteeringWheelForSteering = mode == SteeringMode::Wheel;
}

std::string_view steeringModeName(SteeringMode mode) {
    switch (mode) {
        case SteeringMode::Tilt:
            return "tilt";
        case SteeringMode::Wheel:
            return "wheel";
        case SteeringMode::Buttons:
            return "buttons";
    }
    return "buttons";
}

}  // namespace platform
