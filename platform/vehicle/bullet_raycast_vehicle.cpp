#include "platform/vehicle/bullet_raycast_vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/physics/bullet_world.h"

namespace platform {

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kGravity = 9.81f;
// The gearbox shifts up near the redline and down once the lower gear has room again.
constexpr float kUpshiftFraction = 0.9f;
constexpr float kDownshiftFraction = 0.45f;
constexpr float kDrivelineEfficiency = 0.85f;
// Rolling resistance as a fraction of the car's weight, and engine braking off throttle.
constexpr float kRollingResistance = 0.012f;
constexpr float kEngineBraking = 0.03f;
// Air control: how hard the car rights itself in the air (1/s^2) and how it damps (1/s).
constexpr float kAirRighting = 3.0f;
constexpr float kAirDamping = 1.5f;
constexpr float kAirYaw = 1.2f;

const char* const kWheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

// Wheel rays skip the car's own chassis and every trigger zone.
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

BulletRaycastVehicle::BulletRaycastVehicle(BulletWorld& world, btRigidBody& chassis, const CarData& data,
                                           SceneObject& car, const Vec3& centerOfMass)
    : world_(&world), chassis_(&chassis), data_(data), com_(centerOfMass) {
    btDiscreteDynamicsWorld& dynamics = world.dynamics();
    raycaster_ = std::make_unique<ChassisRaycaster>(dynamics, chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = data_.stiffness;
    tuning.m_suspensionCompression = data_.compression;
    tuning.m_suspensionDamping = data_.relaxation;
    tuning.m_maxSuspensionTravelCm = data_.travel * 100;
    tuning.m_frictionSlip = data_.grip;
    // Landings off a kicker need far more than the car's resting weight.
    tuning.m_maxSuspensionForce = data_.mass * kGravity * 6;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    chassis.setActivationState(DISABLE_DEACTIVATION);

    const float x = data_.track * 0.5f, zf = data_.wheelbase * 0.5f + data_.wheelForward,
                zr = -data_.wheelbase * 0.5f + data_.wheelForward;
    wheelMounts_ = {Vec3(-x, data_.wheelHeight, zf), Vec3(x, data_.wheelHeight, zf), Vec3(-x, data_.wheelHeight, zr),
                    Vec3(x, data_.wheelHeight, zr)};
    // With x right and z forward, Bullet's forward (up x axle) is +z when the axle is -x.
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = vehicle_->addWheel(toBt(wheelMounts_[i] - com_), down, axle, data_.restLength,
                                            data_.wheelRadius, tuning, i < 2);
        w.m_rollInfluence = data_.rollInfluence;
        if (SceneObject* visual = car.findChild(kWheelNames[i])) wheelObjects_[i] = visual->handle();
    }
    // Top gear meets the top speed a little below the redline; the drag is set so that
    // the engine still has a margin there.
    const float topMs = data_.topSpeed / 3.6f;
    const float topRatio = data_.gearRatios.back();
    const float redlineRadS = data_.redlineRpm * kTwoPi / 60.0f;
    finalDrive_ = redlineRadS * 0.97f * data_.wheelRadius / (topMs * 1.04f) / topRatio;
    const float rpmAtTop = topMs / data_.wheelRadius * topRatio * finalDrive_ * 60.0f / kTwoPi;
    const float forceAtTop = torqueAt(rpmAtTop) * topRatio * finalDrive_ * kDrivelineEfficiency / data_.wheelRadius;
    dragCoefficient_ =
        std::max(0.05f, 0.45f * (forceAtTop - kRollingResistance * data_.mass * kGravity) / (topMs * topMs));
    dynamics.addAction(this);
}

BulletRaycastVehicle::~BulletRaycastVehicle() {
    BulletWorld* w = world_;
    detach();
    if (w) w->vehicleGone(this);
}

void BulletRaycastVehicle::detach() {
    if (!world_) return;
    world_->dynamics().removeAction(this);
    world_ = nullptr;
    chassis_ = nullptr;
}

float BulletRaycastVehicle::forwardSpeedKmh() const {
    if (!chassis_) return 0;
    const btVector3 forward = chassis_->getWorldTransform().getBasis().getColumn(2);
    return chassis_->getLinearVelocity().dot(forward) * 3.6f;
}

void BulletRaycastVehicle::setGear(int gear) {
    gear_ = std::clamp(gear, -1, static_cast<int>(data_.gearRatios.size()));
    shiftTimer_ = 0;
}

void BulletRaycastVehicle::teleport(const Vec3& position, const Quat& rotation) {
    if (!chassis_) return;
    btTransform t(toBt(rotation), toBt(position + rotation * com_));
    chassis_->setWorldTransform(t);
    chassis_->setInterpolationWorldTransform(t);
    chassis_->setLinearVelocity(btVector3(0, 0, 0));
    chassis_->setAngularVelocity(btVector3(0, 0, 0));
    chassis_->clearForces();
    vehicle_->resetSuspension();
    steer_ = 0;
}

float BulletRaycastVehicle::gearRatio(int gear) const {
    if (gear > 0) return data_.gearRatios[static_cast<std::size_t>(std::min<int>(gear, data_.gearRatios.size()) - 1)];
    if (gear < 0) return data_.reverseRatio;
    return 0;
}

float BulletRaycastVehicle::torqueAt(float rpm) const {
    const auto& c = data_.torqueCurve;
    if (rpm <= c.front().first) return data_.maxTorque * c.front().second;
    for (std::size_t i = 1; i < c.size(); ++i)
        if (rpm <= c[i].first) {
            const float t = (rpm - c[i - 1].first) / (c[i].first - c[i - 1].first);
            return data_.maxTorque * (c[i - 1].second + (c[i].second - c[i - 1].second) * t);
        }
    return data_.maxTorque * c.back().second;
}

int BulletRaycastVehicle::wheelsOnGround() const {
    if (!vehicle_) return 0;
    int n = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

void BulletRaycastVehicle::updateGearbox(float dt, float kmh, float wheelRpm) {
    const DriveInputs& in = inputs_;
    const float speed = std::abs(kmh);
    const int top = static_cast<int>(data_.gearRatios.size());
    if (!in.engineRunning) {
        gear_ = 0;
        reverseHold_ = 0;
        return;
    }
    // Holding the brake at a standstill selects reverse; throttle at a standstill
    // selects first again. The handbrake holds the car without choosing reverse.
    const bool still = speed < kStandstillKmh;
    if (gear_ >= 0 && still && in.brake > 0.1f && in.throttle < 0.05f && in.handbrake < 0.1f) {
        reverseHold_ += dt;
        if (reverseHold_ >= kReverseHoldSeconds) {
            gear_ = -1;
            reverseHold_ = 0;
        }
    } else {
        reverseHold_ = 0;
    }
    if (gear_ == -1 && still && in.throttle > 0.1f) gear_ = 1;
    if (gear_ == 0 && in.throttle > 0.05f) gear_ = 1;
    shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
    if (gear_ < 1 || shiftTimer_ > 0) return;
    const float rpm = wheelRpm * gearRatio(gear_) * finalDrive_;
    if (gear_ < top && rpm > data_.redlineRpm * kUpshiftFraction && kmh > 0) {
        ++gear_;
        shiftTimer_ = kShiftSeconds;
    } else if (gear_ > 1 && rpm < data_.redlineRpm * kDownshiftFraction &&
               rpm * gearRatio(gear_ - 1) / gearRatio(gear_) < data_.redlineRpm * kUpshiftFraction * 0.8f) {
        --gear_;
        shiftTimer_ = kShiftSeconds;
    }
}

void BulletRaycastVehicle::updateAction(btCollisionWorld*, btScalar step) {
    if (!chassis_) return;
    const float dt = static_cast<float>(step);
    const DriveInputs& in = inputs_;
    const float kmh = forwardSpeedKmh();
    const float wheelRpm = std::abs(kmh / 3.6f) / data_.wheelRadius * 60.0f / kTwoPi;
    updateGearbox(dt, kmh, wheelRpm);

    // Engine speed follows the wheels, never below idle; with the engine off, none.
    const float ratio = gearRatio(gear_);
    rpm_ = in.engineRunning ? std::clamp(wheelRpm * ratio * finalDrive_, data_.idleRpm, data_.redlineRpm * 1.02f) : 0;

    // In reverse the brake pedal drives and the throttle brakes.
    const float drive = gear_ > 0 ? in.throttle : gear_ < 0 ? in.brake : 0.0f;
    const float braking = gear_ < 0 ? in.throttle : in.brake;
    float force = 0;
    if (in.engineRunning && drive > 0 && gear_ != 0) {
        const float boost = std::clamp(in.boost, 1.0f, 2.5f);
        force = torqueAt(rpm_) * ratio * finalDrive_ * kDrivelineEfficiency / data_.wheelRadius * drive * boost;
        // The governor: nitro lets the car pass its top speed a little.
        const float limit = gear_ > 0 ? data_.topSpeed * (1 + 0.12f * (boost - 1)) : data_.reverseTopSpeed;
        const float along = gear_ > 0 ? kmh : -kmh;
        const float span = gear_ > 0 ? data_.topSpeed : data_.reverseTopSpeed;
        force *= std::clamp((limit + 0.01f * span - along) / (0.02f * span), 0.0f, 1.0f);
        if (wheelRpm * ratio * finalDrive_ > data_.redlineRpm) force = 0;
        if (shiftTimer_ > 0) force *= 0.15f;  // the clutch is out while the gearbox shifts
        if (gear_ < 0) force = -force;
    }
    const int driven = data_.allWheelDrive ? 4 : 2;
    const float weightPerWheel = data_.mass * kGravity * 0.25f;
    for (int i = 0; i < 4; ++i) {
        const bool rear = i >= 2;
        const bool isDriven = rear || data_.allWheelDrive;
        float wheelForce = isDriven ? force / static_cast<float>(driven) : 0.0f;
        float brake = braking * data_.brakeForce;
        if (drive <= 0 || !in.engineRunning)
            brake += weightPerWheel * (kRollingResistance + (isDriven && in.engineRunning ? kEngineBraking : 0.0f));
        btWheelInfo& w = vehicle_->getWheelInfo(i);
        w.m_frictionSlip = data_.grip;
        if (rear && in.handbrake > 0) {
            // The handbrake locks the rear wheels: they slide instead of roll.
            brake = std::max(brake, in.handbrake * data_.handbrakeForce);
            w.m_frictionSlip = data_.grip * (1 - 0.4f * in.handbrake);
            wheelForce = 0;
        }
        if (braking > 0.05f) wheelForce = 0;
        vehicle_->applyEngineForce(wheelForce, i);
        // Bullet's brake is the most impulse the wheel may take in one step.
        vehicle_->setBrake(wheelForce != 0 ? 0 : brake * dt, i);
    }

    // Steering: less lock at speed, eased so a tap does not snap the wheels.
    const float speedShare = std::clamp(std::abs(kmh) / data_.topSpeed, 0.0f, 1.0f);
    const float lock = glm::radians(data_.maxSteerAngle) * (1 + (data_.highSpeedSteer - 1) * speedShare);
    const float target = std::clamp(in.steer, -1.0f, 1.0f) * lock;
    const float rate = glm::radians(data_.maxSteerAngle) * 4 * dt;
    steer_ += std::clamp(target - steer_, -rate, rate);
    vehicle_->setSteeringValue(steer_, 0);
    vehicle_->setSteeringValue(steer_, 1);

    vehicle_->updateVehicle(step);

    // Air drag, applied as this step's impulse (forces would be cleared before use).
    const btVector3 v = chassis_->getLinearVelocity();
    chassis_->applyCentralImpulse(-v * v.length() * dragCoefficient_ * dt);
    if (wheelsOnGround() == 0) applyAirControl(dt);
}

void BulletRaycastVehicle::applyAirControl(float dt) {
    // In the air the car turns its wheels back toward the ground, a little, so a kicker
    // does not land it on its roof; steering yaws it gently.
    const btMatrix3x3& basis = chassis_->getWorldTransform().getBasis();
    const btVector3 up = basis.getColumn(1);
    const btVector3 worldUp(0, 1, 0);
    btVector3 axis = up.cross(worldUp);
    if (up.dot(worldUp) < 0 && axis.length2() < 1e-4f) axis = basis.getColumn(2);  // upside down: roll over
    btVector3 w = chassis_->getAngularVelocity();
    const btVector3 yaw = worldUp * w.dot(worldUp);
    const btVector3 tilt = w - yaw;
    w += (axis * kAirRighting - tilt * kAirDamping) * dt;
    w += worldUp * (inputs_.steer * kAirYaw - w.dot(worldUp)) * std::min(1.0f, 2 * dt);
    chassis_->setAngularVelocity(w * chassis_->getAngularFactor());
}

void BulletRaycastVehicle::syncWheelVisuals() {
    if (!vehicle_ || !chassis_) return;
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = wheelObjects_[i].get();
        if (!o) continue;
        const btWheelInfo& w = vehicle_->getWheelInfo(i);
        const float drop = w.m_raycastInfo.m_isInContact ? w.m_raycastInfo.m_suspensionLength : data_.restLength;
        o->transform().setLocalPosition(wheelMounts_[i] + Vec3(0, -drop, 0));
        const Quat spin = glm::angleAxis(w.m_rotation, Vec3(1, 0, 0));
        const Quat turn = glm::angleAxis(i < 2 ? steer_ : 0.0f, Vec3(0, 1, 0));
        o->transform().setLocalRotation(turn * spin);
    }
}

}  // namespace platform
