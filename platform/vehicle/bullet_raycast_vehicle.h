#pragma once
// The player's car on Bullet's raycast vehicle (backend: includes Bullet). An action of
// the world: each physics step it turns the driving inputs into engine force through a
// torque curve and an automatic gearbox with reverse, brakes, a handbrake that locks the
// rear wheels, speed-sensitive steering and a little air control, then lets Bullet's
// raycast vehicle push the chassis. The wheels come from the car data (content/cars.json):
// four wheels, front pair steered, rear pair (or all four) driven.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>

#include "platform/core/handle.h"
#include "platform/vehicle/car_data.h"
#include "platform/vehicle/vehicle_body.h"

namespace platform {

class BulletWorld;
class SceneObject;

class BulletRaycastVehicle final : public VehicleBody, public btActionInterface {
public:
    static constexpr float kShiftSeconds = 0.25f;
    // Hold the brake this long at a standstill to engage reverse.
    static constexpr float kReverseHoldSeconds = 0.4f;
    static constexpr float kStandstillKmh = 2;

    BulletRaycastVehicle(BulletWorld& world, btRigidBody& chassis, const CarData& data, SceneObject& car,
                         const Vec3& centerOfMass);
    ~BulletRaycastVehicle() override;

    // The chassis is going away: leave the world and drive nothing more.
    void detach();
    bool attached() const { return world_ != nullptr; }

    // --- VehicleBody ---
    void setInputs(const DriveInputs& inputs) override { inputs_ = inputs; }
    float forwardSpeedKmh() const override;
    int gear() const override { return gear_; }
    void setGear(int gear) override;
    float engineRpm() const override { return rpm_; }
    void teleport(const Vec3& position, const Quat& rotation) override;

    // --- btActionInterface: one physics step ---
    void updateAction(btCollisionWorld* world, btScalar step) override;
    void debugDraw(btIDebugDraw*) override {}

    int wheelsOnGround() const;
    const CarData& data() const { return data_; }
    // Places the wheel objects (children named WheelFL, WheelFR, WheelRL, WheelRR).
    void syncWheelVisuals();

private:
    float gearRatio(int gear) const;
    float torqueAt(float rpm) const;
    void updateGearbox(float dt, float kmh, float wheelRpm);
    void applyAirControl(float dt);

    BulletWorld* world_;
    btRigidBody* chassis_;
    CarData data_;
    Vec3 com_;
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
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
