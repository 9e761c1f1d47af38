#pragma once
// Settings of the driving package shared by every car for the whole run: how the
// player steers, and how fast on-screen buttons rise and fall. One object per run,
// reached through `engine.services().get<VehicleSettings>()`, so the menu's choice
// holds in the gameplay scene.
#include <string_view>

namespace platform {

enum class SteeringMode { Tilt, Wheel, Buttons };

class VehicleSettings {
public:
    // Steer by tilting the device.
    bool useAccelerometerForSteering = false;
    // Steer with the on-screen wheel.
    bool useSteeringWheelForSteering = false;
    // Rise and fall rates, per second, of an on-screen button's value.
    float UIButtonSensitivity = 3;
    float UIButtonGravity = 5;

    // Tilt wins over the wheel when both switches are on; both off means buttons.
    SteeringMode steeringMode() const;
    // Sets both switches so that they express `mode`.
    void setSteeringMode(SteeringMode mode);
};

std::string_view steeringModeName(SteeringMode mode);

}  // namespace platform
