#pragma once
// The Bullet side of the physics system (backend: only bullet_* files include this).
// One record per collision object in the world: a rigid body with its colliders as a
// compound shape, a static collider, or a trigger ghost.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/contact.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/bullet_broadphase.h"
#include "platform/physics/physics_system.h"

namespace platform {

class Collider;
class Component;
class Engine;
class HingeJoint;
class RigidBody;
class BulletWheels;
class WheelMount;

// Collision groups: triggers meet moving bodies only, so the course never tests against
// them and the wheels' rays do not see them.
enum CollisionGroup : int {
    kGroupDynamic = 1 << 0,
    kGroupStatic = 1 << 1,
    kGroupKinematic = 1 << 2,
    kGroupDebris = 1 << 3,
    kGroupTrigger = 1 << 4,
    kMaskDynamic = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTrigger,
    kMaskStatic = kGroupDynamic | kGroupDebris,
    kMaskKinematic = kGroupDynamic | kGroupTrigger | kGroupDebris,
    // Loose pieces lie on the course and are swept by hazards, but meet no car and set
    // off no trigger; the wheels' rays pass through them.
    kMaskDebris = kGroupStatic | kGroupKinematic,
    kMaskTrigger = kGroupDynamic | kGroupKinematic,
    kMaskRay = kGroupDynamic | kGroupStatic | kGroupKinematic,
};

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// The closest hit along a ray, skipping one object (a car's own chassis). Boxes are
// tested exactly: Bullet's convex ray cast loses precision on boxes as large as a
// course's ground, and the wheels then fall through it.
class ClosestRay final : public btCollisionWorld::ClosestRayResultCallback {
public:
    ClosestRay(const btVector3& from, const btVector3& to, const btCollisionObject* skip = nullptr)
        : ClosestRayResultCallback(from, to), skip_(skip) {
        m_collisionFilterGroup = kGroupDynamic;
        m_collisionFilterMask = kMaskRay;
    }
    int child = -1;  // the compound child or triangle that was hit

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }

    // Whether the ray looks at an object at all: its groups, and not the skipped one.
    bool sees(btBroadphaseProxy* proxy) const;
    static bool isBox(const btCollisionObject& object) {
        return object.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    }
    // The exact box test, given the inverse of the box's world transform (rays that
    // share a look at the same boxes work it out once).
    void testBox(const btCollisionObject& object, const btTransform& inverse);

private:
    const btCollisionObject* skip_;
};

// Sum of the transform versions up the parent chain: it rises whenever code moves the
// object or any ancestor.
std::uint64_t chainVersion(const SceneObject& object);

struct ColliderPart {
    Handle<Collider> collider;
    Handle<SceneObject> object;
    std::uint64_t id = 0;  // stable order of creation, for deterministic event order
};

struct PhysRecord {
    enum class Kind { Static, Dynamic, Kinematic, Trigger };
    Kind kind = Kind::Static;
    bool debris = false;  // a dynamic body that meets only the fixed and the animated
    std::uint64_t id = 0;
    Handle<SceneObject> owner;  // the object whose transform the record follows
    Handle<RigidBody> body;     // dynamic and kinematic records
    std::vector<ColliderPart> parts;
    bool compound = false;                                  // parts are the children of a compound shape, in order
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // owned, the top shape last
    std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
    std::unique_ptr<btCollisionObject> object;
    Vec3 com{0, 0, 0};  // centre of mass in the owner's space
    std::uint64_t seenVersion = 0;
    std::uint64_t seenChanges = 0;
    std::uint64_t stamp = 0;         // the structure pass that last asked for it
    BulletWheels* wheels = nullptr;  // raycast wheels under a dynamic body

    btRigidBody* rigid() const { return btRigidBody::upcast(object.get()); }
    // The part a manifold point's child index names.
    const ColliderPart* part(int childIndex) const;
};

struct HingeRecord {
    Handle<HingeJoint> joint;
    PhysRecord* a = nullptr;
    PhysRecord* b = nullptr;
    std::unique_ptr<btHingeConstraint> constraint;
};

class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();

    void clear();
    void frame(Engine& engine, int steps);  // the frame's fixed steps
    void syncOnly(Engine& engine) {
        engine_ = &engine;
        syncStructure(engine);
    }
    void step(Engine& engine);  // one step: sync, simulate, write back, events
    void objectRemoved(SceneObject& object);
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      bool fixedOnly) const;
    void rebuildBody(RigidBody& body);
    std::uint64_t steps() const { return steps_; }
    CrowdBroadphase& broadphase() { return *broadphase_; }
    const CrowdBroadphase& broadphase() const { return *broadphase_; }

    // --- registration: the world's members ---
    void componentAdded(Component& component);
    void componentChanged(Component& component);
    void componentRemoved(Component& component);
    // Arrivals join at the start of the next frame, as they join the frame's lists.
    void admitArrivals();

    btDiscreteDynamicsWorld& dynamics() { return *world_; }
    void wheelsGone(BulletWheels* wheels);

private:
    // --- structure (bullet_world.cpp) ---
    using BodyPart = std::pair<RigidBody*, Collider*>;
    using BodyPartIt = std::vector<BodyPart>::iterator;
    void createWorld();
    void syncStructure(Engine& engine);
    void keepSingle(Collider& collider, PhysRecord::Kind kind);
    void keepBody(RigidBody& body, BodyPartIt first, BodyPartIt last);
    void applyBodyChanges(PhysRecord& record);
    std::uint64_t stableId(const void* thing);
    void syncPoses();
    void syncPose(PhysRecord& record);
    void watchCarried();
    void writeBack();
    void buildRecord(PhysRecord& record);
    void addToWorld(PhysRecord& record);
    void destroyRecord(PhysRecord& record);
    void mountWheels(PhysRecord& record, WheelMount& mount);
    void syncHinges();
    void checkBrokenHinges(Engine& engine);
    btTransform bodyTransform(const PhysRecord& record) const;
    // --- shapes (bullet_shapes.cpp) ---
    std::unique_ptr<btCollisionShape> makeShape(Collider& collider, const Vec3& scale, PhysRecord& record,
                                                bool forDynamic);
    // --- events (bullet_events.cpp) ---
    void dispatchEvents();

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<CrowdBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<PhysRecord>> records_;  // in creation order
    std::vector<PhysRecord*> moving_;                   // records with a body, parents first
    // The records a step's own write-back may leave to follow: those with a body (their
    // velocity, forces and switches come from code at any time) and those riding a dynamic
    // body. While no other code moved anything since the last write-back, a step looks at
    // these alone. They hold for the membership they were gathered at.
    std::vector<PhysRecord*> watched_;
    std::vector<PhysRecord*> wheeled_;  // records with wheels, in creation order
    std::uint64_t watchedMembership_ = 0;
    bool watchedValid_ = false;
    std::uint64_t changesSynced_ = 0;   // transform changes when the poses were last synced
    std::uint64_t changesWritten_ = 0;  // and when the write-back was done
    bool onlyWrittenBack_ = false;      // nothing but the write-back moved between the two
    std::unordered_map<const Collider*, PhysRecord*> byCollider_;
    std::unordered_map<const RigidBody*, PhysRecord*> byBody_;
    std::vector<std::unique_ptr<HingeRecord>> hinges_;
    std::uint64_t nextId_ = 1;
    std::uint64_t steps_ = 0;
    std::uint64_t stamp_ = 0;
    bool crowdTold_ = false;  // the log heard that the world became a crowd
    Engine* engine_ = nullptr;

    // The world's members: the colliders, rigid bodies, hinge joints and wheel mounts
    // the engine announced, each with what the last structure pass saw of it, so a frame
    // in which none was added, removed, switched on or off, flipped between trigger and
    // solid or dynamic and kinematic, or moved to another parent costs a compare over
    // these alone.
    struct Member {
        Component* component;
        Collider* collider = nullptr;
        RigidBody* body = nullptr;
        HingeJoint* joint = nullptr;
        WheelMount* mount = nullptr;
        bool usable = false;
        int flag = 0;  // a collider's trigger switch, a body's kinematic and debris switches
        const SceneObject* parent = nullptr;
        const SceneObject* root = nullptr;
    };
    static Member classify(Component& component);
    std::vector<Member> members_;  // in frame order once sorted
    std::unordered_map<const Component*, std::size_t> memberAt_;
    bool membersSorted_ = true;
    std::vector<Member> arriving_;  // announced since the frame began
    // `quiet`: the engine's membership has not moved since the last look, so only the
    // switches (plain fields nobody announces) can have changed.
    bool structureChanged(bool quiet) const;
    void forceStructurePass() { dirty_ = true; }
    bool dirty_ = true;
    std::uint64_t seenMembership_ = 0;
    // Scratch lists of the structure pass, kept to save allocations.
    std::vector<BodyPart> parts_;
    std::vector<RigidBody*> bodies_;
    std::vector<std::pair<Component*, WheelMount*>> mounts_;
    std::vector<HingeJoint*> joints_;
    // Stable ids of objects and colliders, in order of first sight: events are sorted
    // by them, never by addresses, so two runs dispatch in the same order.
    std::unordered_map<const void*, std::uint64_t> ids_;

    // Event bookkeeping: what touched last step, by stable ids.
    struct TouchKey {
        std::uint64_t a, b;
        auto operator<=>(const TouchKey&) const = default;
    };
    struct TriggerPair {
        TouchKey key;
        Handle<Collider> zone, other;
    };
    struct ContactPair {
        TouchKey key;
        Handle<SceneObject> receiver, other;
    };
    struct ContactHit {
        TouchKey key;
        SceneObject* receiver;
        SceneObject* other;
        Contact contact;
    };
    std::vector<TriggerPair> triggersBefore_, triggersNow_;
    std::vector<ContactPair> contactsBefore_, contactsNow_;
    // Kept from step to step so that a step's events allocate nothing once warm.
    std::vector<ContactHit> hits_;
    std::vector<Handle<Component>> hearers_;
};

}  // namespace platform
