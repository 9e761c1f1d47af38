#pragma once
// Raycast wheels under a chassis on Bullet's raycast vehicle (backend: includes Bullet).
// An action of the world: each step it hands the wheels to their driver, which sets
// them and lets them push the chassis.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "platform/physics/wheeled_body.h"

namespace platform {

class BulletWorld;
class ChassisRaycaster;

class BulletWheels final : public WheeledBody, public btActionInterface {
public:
    BulletWheels(BulletWorld& world, btRigidBody& chassis, const Vec3& centerOfMass, const WheeledBodyLayout& layout,
                 WheelDriver& driver);
    ~BulletWheels() override;

    // The chassis is going away: leave the world and push nothing more.
    void detach();
    WheelDriver& driver() const { return *driver_; }

    // --- WheeledBody ---
    bool attached() const override { return world_ != nullptr; }
    int wheelCount() const override { return vehicle_->getNumWheels(); }
    WheelState wheel(int index) const override;
    void setEngineForce(int index, float newtons) override { vehicle_->applyEngineForce(newtons, index); }
    void setBrake(int index, float impulse) override { vehicle_->setBrake(impulse, index); }
    void setSteering(int index, float radians) override { vehicle_->setSteeringValue(radians, index); }
    void setFrictionSlip(int index, float slip) override { vehicle_->getWheelInfo(index).m_frictionSlip = slip; }
    void roll(float dt) override;
    float forwardSpeed() const override;
    Vec3 axis(int index) const override;
    Vec3 linearVelocity() const override;
    Vec3 angularVelocity() const override;
    void setAngularVelocity(const Vec3& w) override;
    Vec3 angularFactor() const override;
    void applyCentralImpulse(const Vec3& impulse) override;
    void teleport(const Vec3& position, const Quat& rotation) override;

    // --- btActionInterface: one physics step ---
    void updateAction(btCollisionWorld* world, btScalar step) override;
    void debugDraw(btIDebugDraw*) override {}

private:
    BulletWorld* world_;
    btRigidBody* chassis_;
    Vec3 com_;
    WheelDriver* driver_;
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    ChassisRaycaster* rays_ = nullptr;  // raycaster_, with its shared look
    std::unique_ptr<btRaycastVehicle> vehicle_;
};

}  // namespace platform
