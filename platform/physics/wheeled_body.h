#pragma once
// A rigid body that rides on raycast wheels: what a car needs from the physics world,
// said in bodies and wheels. The world builds the wheels from a plain description and
// steps them with the body; whoever drives (the car) sets each wheel's force, brake and
// steering once per step and reads back speed and contact. Nothing here includes Bullet.
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class RigidBody;

struct WheelLayout {
    Vec3 mount{0, 0, 0};  // top of the suspension, in the chassis object's space
    bool steered = false;
};

// The wheels of one chassis; every wheel has the same tyre and suspension.
struct WheeledBodyLayout {
    std::vector<WheelLayout> wheels;
    float radius = 0.34f;
    float restLength = 0.55f;         // m of suspension at rest
    float stiffness = 30;             // per unit of the chassis' mass
    float compression = 2.4f;         // damping while the spring shortens
    float relaxation = 3.4f;          // damping while it lengthens
    float travel = 0.3f;              // m the suspension may move
    float frictionSlip = 2.2f;        // tyre grip
    float maxSuspensionForce = 6000;  // N
    float rollInfluence = 0.1f;       // < 1 keeps the chassis from rolling over on its wheels
};

struct WheelState {
    bool onGround = false;
    float suspensionLength = 0;  // m, as the last step measured it
    float rotation = 0;          // radians rolled so far
};

class WheeledBody;

// Drives wheels: called inside every physics step of the world, once per chassis.
class WheelDriver {
public:
    virtual ~WheelDriver() = default;
    // One step of `dt` seconds: set the wheels, let them push (`WheeledBody::roll`),
    // and add whatever else acts on the chassis.
    virtual void driveStep(WheeledBody& wheels, float dt) = 0;
    // The frame's steps are over: the wheels stand where they will be drawn.
    virtual void stepsDone(const WheeledBody& wheels) = 0;
};

class WheeledBody {
public:
    virtual ~WheeledBody() = default;
    // False once the chassis has left the world: the wheels then push nothing more.
    virtual bool attached() const = 0;

    // --- the wheels, numbered as in the description ---
    virtual int wheelCount() const = 0;
    virtual WheelState wheel(int index) const = 0;
    virtual void setEngineForce(int index, float newtons) = 0;
    // The most impulse the wheel's brake may take in this step (N*s).
    virtual void setBrake(int index, float impulse) = 0;
    virtual void setSteering(int index, float radians) = 0;
    virtual void setFrictionSlip(int index, float slip) = 0;
    // The wheels push the chassis for this step, with the values just set.
    virtual void roll(float dt) = 0;

    // --- the chassis ---
    // m/s along the chassis' own +z (negative when it rolls backwards).
    virtual float forwardSpeed() const = 0;
    // The world direction of the chassis' local x (0), y (1) or z (2) axis.
    virtual Vec3 axis(int index) const = 0;
    virtual Vec3 linearVelocity() const = 0;
    virtual Vec3 angularVelocity() const = 0;
    virtual void setAngularVelocity(const Vec3& w) = 0;
    // 1 on the axes the chassis may turn about, 0 on frozen ones.
    virtual Vec3 angularFactor() const = 0;
    virtual void applyCentralImpulse(const Vec3& impulse) = 0;
    // Places the chassis at rest at a new pose of its object, suspension relaxed.
    virtual void teleport(const Vec3& position, const Quat& rotation) = 0;
};

// Builds the wheels of one chassis that is in the world.
class WheelFactory {
public:
    virtual ~WheelFactory() = default;
    // Wheels under the chassis as `layout` describes, stepped by `driver` until the
    // chassis leaves the world or the returned body goes.
    virtual std::unique_ptr<WheeledBody> build(const WheeledBodyLayout& layout, WheelDriver& driver) = 0;
};

// A component that rides its object's rigid body on wheels (a car). The physics world
// keeps these among its members: before it builds the body it lets the mount set up the
// chassis (mass, balance), and once the body is in the world without wheels it offers
// the mount a factory for them.
class WheelMount {
public:
    virtual ~WheelMount() = default;
    virtual void setUpChassis(RigidBody& chassis) = 0;
    virtual void mountWheels(WheelFactory& wheels) = 0;
};

}  // namespace platform
