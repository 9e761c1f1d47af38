#pragma once
// The player's car on raycast wheels the physics world provides. Each physics step it
// turns the driving inputs into engine force through a torque curve and an automatic
// gearbox with reverse, brakes, a handbrake that locks the rear wheels, speed-sensitive
// steering and a little air control, then lets the wheels push the chassis. The wheels
// come from the car data (content/cars.json): four wheels, front pair steered, rear pair
// (or all four) driven.
#include <array>
#include <memory>

#include "platform/core/handle.h"
#include "platform/physics/wheeled_body.h"
#include "platform/vehicle/car_data.h"
#include "platform/vehicle/vehicle_body.h"

namespace platform {

class SceneObject;

class RaycastCar final : public VehicleBody, public WheelDriver {
public:
    static constexpr float kShiftSeconds = 0.25f;
    // Hold the brake this long at a standstill to engage reverse.
    static constexpr float kReverseHoldSeconds = 0.4f;
    static constexpr float kStandstillKmh = 2;

    // `car` is the object whose children WheelFL, WheelFR, WheelRL and WheelRR are drawn
    // on the wheels.
    RaycastCar(const CarData& data, SceneObject& car);
    // The wheels the car data asks for.
    static WheeledBodyLayout wheelsFor(const CarData& data);
    void setWheels(std::unique_ptr<WheeledBody> wheels) { wheels_ = std::move(wheels); }

    // --- VehicleBody ---
    void setInputs(const DriveInputs& inputs) override { inputs_ = inputs; }
    float forwardSpeedKmh() const override;
    int gear() const override { return gear_; }
    void setGear(int gear) override;
    float engineRpm() const override { return rpm_; }
    void teleport(const Vec3& position, const Quat& rotation) override;

    // --- WheelDriver ---
    void driveStep(WheeledBody& wheels, float dt) override;
    void stepsDone(const WheeledBody& wheels) override;

    int wheelsOnGround() const;
    const CarData& data() const { return data_; }

private:
    float gearRatio(int gear) const;
    float torqueAt(float rpm) const;
    void updateGearbox(float dt, float kmh, float wheelRpm);
    void applyAirControl(WheeledBody& wheels, float dt);

    CarData data_;
    std::unique_ptr<WheeledBody> wheels_;
    std::array<Handle<SceneObject>, 4> wheelObjects_;
    std::array<Vec3, 4> wheelMounts_{};  // in the car object's space

    DriveInputs inputs_;
    int gear_ = 0;
    float rpm_ = 0;
    float steer_ = 0;  // radians, eased toward the wanted lock
    float shiftTimer_ = 0;
    float reverseHold_ = 0;
    float finalDrive_ = 3.5f;
    float dragCoefficient_ = 0.4f;  // N per (m/s)^2
};

}  // namespace platform
