#include "platform/vehicle/raycast_car.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"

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

}  // namespace

WheeledBodyLayout RaycastCar::wheelsFor(const CarData& data) {
    WheeledBodyLayout layout;
    const float x = data.track * 0.5f, zf = data.wheelbase * 0.5f + data.wheelForward,
                zr = -data.wheelbase * 0.5f + data.wheelForward;
    layout.wheels = {{Vec3(-x, data.wheelHeight, zf), true},
                     {Vec3(x, data.wheelHeight, zf), true},
                     {Vec3(-x, data.wheelHeight, zr), false},
                     {Vec3(x, data.wheelHeight, zr), false}};
    layout.radius = data.wheelRadius;
    layout.restLength = data.restLength;
    layout.stiffness = data.stiffness;
    layout.compression = data.compression;
    layout.relaxation = data.relaxation;
    layout.travel = data.travel;
    layout.frictionSlip = data.grip;
    // Landings off a kicker need far more than the car's resting weight.
    layout.maxSuspensionForce = data.mass * kGravity * 6;
    layout.rollInfluence = data.rollInfluence;
    return layout;
}

RaycastCar::RaycastCar(const CarData& data, SceneObject& car) : data_(data) {
    const WheeledBodyLayout layout = wheelsFor(data_);
    for (int i = 0; i < 4; ++i) {
        wheelMounts_[i] = layout.wheels[static_cast<std::size_t>(i)].mount;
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
}

float RaycastCar::forwardSpeedKmh() const {
    if (!wheels_ || !wheels_->attached()) return 0;
    return wheels_->forwardSpeed() * 3.6f;
}

void RaycastCar::setGear(int gear) {
    gear_ = std::clamp(gear, -1, static_cast<int>(data_.gearRatios.size()));
    shiftTimer_ = 0;
}

void RaycastCar::teleport(const Vec3& position, const Quat& rotation) {
    if (!wheels_ || !wheels_->attached()) return;
    wheels_->teleport(position, rotation);
    steer_ = 0;
}

float RaycastCar::gearRatio(int gear) const {
    if (gear > 0) return data_.gearRatios[static_cast<std::size_t>(std::min<int>(gear, data_.gearRatios.size()) - 1)];
    if (gear < 0) return data_.reverseRatio;
    return 0;
}

float RaycastCar::torqueAt(float rpm) const {
    const auto& c = data_.torqueCurve;
    if (rpm <= c.front().first) return data_.maxTorque * c.front().second;
    for (std::size_t i = 1; i < c.size(); ++i)
        if (rpm <= c[i].first) {
            const float t = (rpm - c[i - 1].first) / (c[i].first - c[i - 1].first);
            return data_.maxTorque * (c[i - 1].second + (c[i].second - c[i - 1].second) * t);
        }
    return data_.maxTorque * c.back().second;
}

int RaycastCar::wheelsOnGround() const {
    if (!wheels_) return 0;
    int n = 0;
    for (int i = 0; i < wheels_->wheelCount(); ++i) n += wheels_->wheel(i).onGround;
    return n;
}

void RaycastCar::updateGearbox(float dt, float kmh, float wheelRpm) {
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

void RaycastCar::driveStep(WheeledBody& wheels, float dt) {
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
        float slip = data_.grip;
        if (rear && in.handbrake > 0) {
            // The handbrake locks the rear wheels: they slide instead of roll.
            brake = std::max(brake, in.handbrake * data_.handbrakeForce);
            slip = data_.grip * (1 - 0.4f * in.handbrake);
            wheelForce = 0;
        }
        if (braking > 0.05f) wheelForce = 0;
        wheels.setFrictionSlip(i, slip);
        wheels.setEngineForce(i, wheelForce);
        // The brake is the most impulse the wheel may take in one step.
        wheels.setBrake(i, wheelForce != 0 ? 0 : brake * dt);
    }

    // Steering: less lock at speed, eased so a tap does not snap the wheels.
    const float speedShare = std::clamp(std::abs(kmh) / data_.topSpeed, 0.0f, 1.0f);
    const float lock = glm::radians(data_.maxSteerAngle) * (1 + (data_.highSpeedSteer - 1) * speedShare);
    const float target = std::clamp(in.steer, -1.0f, 1.0f) * lock;
    const float rate = glm::radians(data_.maxSteerAngle) * 4 * dt;
    steer_ += std::clamp(target - steer_, -rate, rate);
    wheels.setSteering(0, steer_);
    wheels.setSteering(1, steer_);

    wheels.roll(dt);

    // Air drag, applied as this step's impulse (forces would be cleared before use).
    const Vec3 v = wheels.linearVelocity();
    wheels.applyCentralImpulse(-v * glm::length(v) * dragCoefficient_ * dt);
    if (wheelsOnGround() == 0) applyAirControl(wheels, dt);
}

void RaycastCar::applyAirControl(WheeledBody& wheels, float dt) {
    // In the air the car turns its wheels back toward the ground, a little, so a kicker
    // does not land it on its roof; steering yaws it gently.
    const Vec3 up = wheels.axis(1);
    const Vec3 worldUp(0, 1, 0);
    Vec3 axis = glm::cross(up, worldUp);
    if (glm::dot(up, worldUp) < 0 && glm::dot(axis, axis) < 1e-4f) axis = wheels.axis(2);  // upside down: roll over
    Vec3 w = wheels.angularVelocity();
    const Vec3 yaw = worldUp * glm::dot(w, worldUp);
    const Vec3 tilt = w - yaw;
    w += (axis * kAirRighting - tilt * kAirDamping) * dt;
    w += worldUp * (inputs_.steer * kAirYaw - glm::dot(w, worldUp)) * std::min(1.0f, 2 * dt);
    wheels.setAngularVelocity(w * wheels.angularFactor());
}

void RaycastCar::stepsDone(const WheeledBody& wheels) {
    // The wheel objects are drawn where the wheels stand.
    if (!wheels.attached()) return;
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = wheelObjects_[i].get();
        if (!o) continue;
        const WheelState w = wheels.wheel(i);
        const float drop = w.onGround ? w.suspensionLength : data_.restLength;
        o->transform().setLocalPosition(wheelMounts_[i] + Vec3(0, -drop, 0));
        const Quat spin = glm::angleAxis(w.rotation, Vec3(1, 0, 0));
        const Quat turn = glm::angleAxis(i < 2 ? steer_ : 0.0f, Vec3(0, 1, 0));
        o->transform().setLocalRotation(turn * spin);
    }
}

}  // namespace platform
