// Raycast wheels on Bullet's raycast vehicle: the rays, the suspension and the tyres.
#include "platform/physics/bullet_wheels.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

#include "platform/physics/bullet_world.h"

namespace platform {

namespace {
// How far past its four rays the wheels' shared look reaches.
constexpr btScalar kRayMargin = 0.05f;
}  // namespace

// Wheel rays skip their own chassis and every trigger zone. The four rays of one
// vehicle update share one look into the broadphase: the leaves near the car are
// gathered once, in the order the broadphase's own ray walk meets them (the dynamic
// set, then the fixed set, each depth first), and each ray then tests those leaves
// alone, exactly as the walk would, so every ray finds what a full walk finds.
class ChassisRaycaster final : public btVehicleRaycaster {
public:
    ChassisRaycaster(btDynamicsWorld& world, const btCollisionObject& self)
        : world_(world), self_(self), broadphase_(dynamic_cast<CrowdBroadphase*>(world.getBroadphase())) {}

    // The leaves whose bounds meet the box [lo, hi]; the broadphase must not change
    // until close().
    void open(const btVector3& lo, const btVector3& hi) {
        // A crowd has no tree to walk: the rays then each ask the world.
        btDbvtBroadphase* dbvt = broadphase_ ? broadphase_->tree() : nullptr;
        open_ = false;
        if (!dbvt) return;
        lo_ = lo;
        hi_ = hi;
        leaves_.clear();
        Gather gather{leaves_};
        const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
        for (btDbvt& set : dbvt->m_sets) set.collideTV(set.m_root, box, gather);
        // What each ray would work out for a leaf it reaches, worked out once for all:
        // nothing in the world moves between the rays of one vehicle update.
        const ClosestRay probe(lo, hi, &self_);
        near_.clear();
        near_.reserve(leaves_.size());
        for (const btDbvtNode* leaf : leaves_) {
            auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            Near n{{leaf->volume.Mins(), leaf->volume.Maxs()}, object, Near::Kind::Unseen, {}};
            if (probe.sees(object->getBroadphaseHandle())) {
                n.kind = ClosestRay::isBox(*object) ? Near::Kind::Box : Near::Kind::Shape;
                if (n.kind == Near::Kind::Box) n.inverse = object->getWorldTransform().inverse();
            }
            near_.push_back(n);
        }
        open_ = true;
    }
    void close() { open_ = false; }

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        ClosestRay cb(from, to, &self_);
        if (open_ && inside(from) && inside(to))
            castNear(from, to, cb);
        else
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
    struct Gather final : btDbvt::ICollide {
        explicit Gather(std::vector<const btDbvtNode*>& out) : out(out) {}
        void Process(const btDbvtNode* leaf) override { out.push_back(leaf); }
        std::vector<const btDbvtNode*>& out;
    };

    bool inside(const btVector3& p) const {
        return p.x() > lo_.x() && p.y() > lo_.y() && p.z() > lo_.z() && p.x() < hi_.x() && p.y() < hi_.y() &&
               p.z() < hi_.z();
    }

    // The world's ray test over the gathered leaves: the same bounds test per leaf,
    // the same order, the same test of each object that passes.
    void castNear(const btVector3& from, const btVector3& to, ClosestRay& cb) const {
        btVector3 dir = to - from;
        dir.normalize();
        btVector3 inverse;
        unsigned int signs[3];
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = inverse[i] < btScalar(0);
        }
        const btScalar lambdaMax = dir.dot(to - from);
        btTransform fromT = btTransform::getIdentity(), toT = btTransform::getIdentity();
        fromT.setOrigin(from);
        toT.setOrigin(to);
        for (const Near& n : near_) {
            btScalar tmin = 1;
            if (!btRayAabb2(from, inverse, signs, n.bounds, tmin, 0, lambdaMax)) continue;
            if (cb.m_closestHitFraction == btScalar(0)) continue;
            if (n.kind == Near::Kind::Box)
                cb.testBox(*n.object, n.inverse);
            else if (n.kind == Near::Kind::Shape)
                btCollisionWorld::rayTestSingle(fromT, toT, n.object, n.object->getCollisionShape(),
                                                n.object->getWorldTransform(), cb);
        }
    }

    // A gathered leaf as the rays see it: its bounds, and whether they skip its object,
    // test it as a box (through the inverse of its pose) or through Bullet's shape test.
    struct Near {
        enum class Kind { Unseen, Box, Shape };
        btVector3 bounds[2];
        btCollisionObject* object;
        Kind kind;
        btTransform inverse;
    };

    btDynamicsWorld& world_;
    const btCollisionObject& self_;
    CrowdBroadphase* broadphase_;  // the world's broadphase, for as long as the world lasts
    std::vector<const btDbvtNode*> leaves_;
    std::vector<Near> near_;
    btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
    bool open_ = false;
};

BulletWheels::BulletWheels(BulletWorld& world, btRigidBody& chassis, const Vec3& centerOfMass,
                           const WheeledBodyLayout& layout, WheelDriver& driver)
    : world_(&world), chassis_(&chassis), com_(centerOfMass), driver_(&driver) {
    btDiscreteDynamicsWorld& dynamics = world.dynamics();
    auto raycaster = std::make_unique<ChassisRaycaster>(dynamics, chassis);
    rays_ = raycaster.get();
    raycaster_ = std::move(raycaster);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = layout.stiffness;
    tuning.m_suspensionCompression = layout.compression;
    tuning.m_suspensionDamping = layout.relaxation;
    tuning.m_maxSuspensionTravelCm = layout.travel * 100;
    tuning.m_frictionSlip = layout.frictionSlip;
    tuning.m_maxSuspensionForce = layout.maxSuspensionForce;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    chassis.setActivationState(DISABLE_DEACTIVATION);
    // With x right and z forward, Bullet's forward (up x axle) is +z when the axle is -x.
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (const WheelLayout& w : layout.wheels) {
        btWheelInfo& info =
            vehicle_->addWheel(toBt(w.mount - com_), down, axle, layout.restLength, layout.radius, tuning, w.steered);
        info.m_rollInfluence = layout.rollInfluence;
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

void BulletWheels::roll(float dt) {
    // Nothing moves in the broadphase while the vehicle updates: its rays share one look.
    if (chassis_) {
        const btTransform& t = chassis_->getCenterOfMassTransform();
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
            const btWheelInfo& w = vehicle_->getWheelInfo(i);
            const btVector3 from = t(w.m_chassisConnectionPointCS);
            const btVector3 to =
                from + t.getBasis() * w.m_wheelDirectionCS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
            lo.setMin(from);
            lo.setMin(to);
            hi.setMax(from);
            hi.setMax(to);
        }
        const btVector3 margin(kRayMargin, kRayMargin, kRayMargin);
        rays_->open(lo - margin, hi + margin);
    }
    vehicle_->updateVehicle(dt);
    rays_->close();
}

void BulletWheels::updateAction(btCollisionWorld*, btScalar step) {
    if (!chassis_) return;
    driver_->driveStep(*this, static_cast<float>(step));
}

}  // namespace platform
