// Raycast wheels on Bullet's raycast vehicle: the rays, the suspension and the tyres.
#include "platform/physics/bullet_wheels.h"

#include "platform/physics/bullet_world.h"

namespace platform {

namespace {

// Wheel rays skip their own chassis and every trigger zone.
class ChassisRaycaster final : public btVehicleRaycaster {
public:
    ChassisRaycaster(btDynamicsWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        ClosestRay cb(from, to, &self_);
        world_.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        if (!body || !body->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld& world_;
    const btCollisionObject& self_;
};

}  // namespace

BulletWheels::BulletWheels(BulletWorld& world, btRigidBody& chassis, const Vec3& centerOfMass,
                           const WheeledBodySpec& spec, WheelDriver& driver)
    : world_(&world), chassis_(&chassis), com_(centerOfMass), driver_(&driver) {
    btDiscreteDynamicsWorld& dynamics = world.dynamics();
    raycaster_ = std::make_unique<ChassisRaycaster>(dynamics, chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = spec.stiffness;
    tuning.m_suspensionCompression = spec.compression;
    tuning.m_suspensionDamping = spec.relaxation;
    tuning.m_maxSuspensionTravelCm = spec.travel * 100;
    tuning.m_frictionSlip = spec.frictionSlip;
    tuning.m_maxSuspensionForce = spec.maxSuspensionForce;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    chassis.setActivationState(DISABLE_DEACTIVATION);
    // With x right and z forward, Bullet's forward (up x axle) is +z when the axle is -x.
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (const WheelSpec& w : spec.wheels) {
        btWheelInfo& info =
            vehicle_->addWheel(toBt(w.mount - com_), down, axle, spec.restLength, spec.radius, tuning, w.steered);
        info.m_rollInfluence = spec.rollInfluence;
    }
    dynamics.addAction(this);
}

BulletWheels::~BulletWheels() {
    BulletWorld* w = world_;
    detach();
    if (w) w->wheelsGone(this);
}

void BulletWheels::detach() {
    if (!world_) return;
    world_->dynamics().removeAction(this);
    world_ = nullptr;
    chassis_ = nullptr;
}

WheelState BulletWheels::wheel(int index) const {
    const btWheelInfo& w = vehicle_->getWheelInfo(index);
    return {w.m_raycastInfo.m_isInContact, w.m_raycastInfo.m_suspensionLength, w.m_rotation};
}

float BulletWheels::forwardSpeed() const {
    if (!chassis_) return 0;
    const btVector3 forward = chassis_->getWorldTransform().getBasis().getColumn(2);
    return chassis_->getLinearVelocity().dot(forward);
}

Vec3 BulletWheels::axis(int index) const {
    return chassis_ ? fromBt(chassis_->getWorldTransform().getBasis().getColumn(index)) : Vec3(0);
}
Vec3 BulletWheels::linearVelocity() const { return chassis_ ? fromBt(chassis_->getLinearVelocity()) : Vec3(0); }
Vec3 BulletWheels::angularVelocity() const { return chassis_ ? fromBt(chassis_->getAngularVelocity()) : Vec3(0); }
void BulletWheels::setAngularVelocity(const Vec3& w) {
    if (chassis_) chassis_->setAngularVelocity(toBt(w));
}
Vec3 BulletWheels::angularFactor() const { return chassis_ ? fromBt(chassis_->getAngularFactor()) : Vec3(0); }
void BulletWheels::applyCentralImpulse(const Vec3& impulse) {
    if (chassis_) chassis_->applyCentralImpulse(toBt(impulse));
}

void BulletWheels::teleport(const Vec3& position, const Quat& rotation) {
    if (!chassis_) return;
    btTransform t(toBt(rotation), toBt(position + rotation * com_));
    chassis_->setWorldTransform(t);
    chassis_->setInterpolationWorldTransform(t);
    chassis_->setLinearVelocity(btVector3(0, 0, 0));
    chassis_->setAngularVelocity(btVector3(0, 0, 0));
    chassis_->clearForces();
    vehicle_->resetSuspension();
}

void BulletWheels::updateAction(btCollisionWorld*, btScalar step) {
    if (!chassis_) return;
    driver_->driveStep(*this, static_cast<float>(step));
}

}  // namespace platform
