/*
 * Keeps a Bullet world matched to the scene. Announced components wait in arriving_, become
 * members, and a structure pass turns the members into records, each owning one Bullet object with
 * its shapes. A frame runs that pass once, then for each step carries moved objects into Bullet,
 * steps the world, writes dynamic bodies back to their transforms and dispatches events. Version
 * counters tell a move made by other code from one the write-back made itself. moving_, watched_
 * and wheeled_ hold bare pointers into records_, so a record must leave through destroyRecord,
 * which prunes them.
 */
#include "platform/physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/physics/bullet_wheels.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheeled_body.h"

namespace platform {

// Adds up the transform versions from the object to its root, so a move of an ancestor shows as
// well as one of its own: versions 3 and 5 give 8, and a parent going to 6 gives 9. Callers only
// compare sums for equality.
std::uint64_t chainVersion(const SceneObject& object) {
    std::uint64_t sum = 0;
    for (const SceneObject* o = &object; o; o = o->parent()) sum += o->transform().version();
    return sum;
}

// Maps a Bullet child index back to the collider it came from. This works because buildRecord adds
// the child shapes in the order of parts. A record that is no compound has one part, returned
// whatever the index says.
const ColliderPart* PhysRecord::part(int childIndex) const {
    if (parts.empty()) return nullptr;
    if (!compound) return &parts.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(parts.size())) return nullptr;
    return &parts[static_cast<std::size_t>(childIndex)];
}

namespace {

btTransform poseOf(const SceneObject& o) {
    // One walk up the parents for both.
    Vec3 position;
    Quat rotation;
    o.transform().worldPose(&position, &rotation, nullptr);
    // A btTransform holds no scale, which is why the scale goes separately into makeShape and into
    // the collider's centre.
    return btTransform(toBt(rotation), toBt(position));
}

bool usableCollider(const Collider& c) { return c.isActiveAndEnabled(); }

const SceneObject* rootOf(const SceneObject& o) {
    const SceneObject* r = &o;
    while (r->parent()) r = r->parent();
    return r;
}

// Packs the plain fields that decide a record's kind into one number to compare with Member::flag.
// A trigger collider gives 1; a body gives bit 0 for kinematic and bit 1 for debris, so a
// kinematic debris body gives 3. Joints and mounts give 0.
int switchOf(const Collider* c, const RigidBody* b) {
    if (c) return c->isTrigger ? 1 : 0;
    return b ? (b->isKinematic ? 1 : 0) | (b->debris ? 2 : 0) : 0;
}

constexpr int kPooledManifolds = 256;
constexpr int kPooledAlgorithms = 512;

}  // namespace

BulletWorld::BulletWorld() { createWorld(); }

void BulletWorld::createWorld() {
    // Taken down users first: the world holds bare pointers to the solver, broadphase, dispatcher
    // and configuration, and the dispatcher to the configuration's pools.
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    // The old world's pools go before the new one's are made, and the pools are sized
    // to a course with one car (more manifolds or algorithms come from the heap, alike):
    // Bullet's default of 4096 each is 4.4 MB written at every scene change.
    config_.reset();
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kPooledManifolds;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kPooledAlgorithms;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<CrowdBroadphase>();
    crowdTold_ = false;
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Resting things keep their bounds; whatever moves them updates them.
    world_->setForceUpdateAllAabbs(false);
}

// Goes through clear so that wheels are detached and constraints and bodies are taken out while
// the Bullet world still exists.
BulletWorld::~BulletWorld() { clear(); }

// Drops all records and lookups but leaves members_ alone, so the next structure pass builds the
// records again from the components still announced. The records go first, since destroyRecord
// still needs the old world and the maps.
void BulletWorld::clear() {
    while (!records_.empty()) destroyRecord(*records_.back());
    hinges_.clear();
    byCollider_.clear();
    byBody_.clear();
    triggersBefore_.clear();
    contactsBefore_.clear();
    ids_.clear();
    watched_.clear();
    wheeled_.clear();
    watchedValid_ = false;
    onlyWrittenBack_ = false;
    forceStructurePass();
    // A fresh world, not an emptied one: only a fresh world replays bit for bit.
    createWorld();
}

// Numbers things in the order they are first asked about, which does not depend on their
// addresses. With nextId_ at 7, a new pointer gets 7 and the next new one 8; asking again for the
// first still gives 7.
std::uint64_t BulletWorld::stableId(const void* thing) {
    auto [it, made] = ids_.try_emplace(thing, nextId_);
    if (made) ++nextId_;
    return it->second;
}

// --- members: what the engine announced ------------------------------------------------

BulletWorld::Member BulletWorld::classify(Component& c) {
    // The casts that do not fit leave null, so a member's kind is read from which pointer is set.
    Member m{&c};
    m.collider = dynamic_cast<Collider*>(&c);
    m.body = dynamic_cast<RigidBody*>(&c);
    m.joint = dynamic_cast<HingeJoint*>(&c);
    m.mount = dynamic_cast<WheelMount*>(&c);
    return m;
}

void BulletWorld::componentAdded(Component& c) {
    Member m = classify(c);
    if (m.collider || m.body || m.joint || m.mount) arriving_.push_back(m);
}

// Arrivals join here in one batch. memberAt_ gives each component's index in members_, and both
// must change together.
void BulletWorld::admitArrivals() {
    if (arriving_.empty()) return;
    for (Member& m : arriving_) {
        memberAt_[m.component] = members_.size();
        members_.push_back(m);
    }
    arriving_.clear();
    membersSorted_ = false;
    dirty_ = true;
}

void BulletWorld::componentChanged(Component& c) {
    // A component still in arriving_ is not found here and need not be, as admitting it sets
    // dirty_ anyway.
    if (memberAt_.count(&c)) dirty_ = true;
}

// Takes the component out of both lists by address. Removing B from A, B, C, D moves D to index 1
// and shortens the list to A, D, C. Records are left alone here; the next structure pass drops
// those no longer asked for.
void BulletWorld::componentRemoved(Component& c) {
    std::erase_if(arriving_, [&](const Member& m) { return m.component == &c; });
    auto it = memberAt_.find(&c);
    if (it == memberAt_.end()) return;
    // The last member takes its place; the next structure pass puts them in order again.
    const std::size_t at = it->second;
    memberAt_.erase(it);
    // When the removed member is itself the last, this must be skipped: it would enter the erased
    // component in memberAt_ again.
    if (at + 1 != members_.size()) {
        members_[at] = members_.back();
        memberAt_[members_[at].component] = at;
        membersSorted_ = false;
    }
    members_.pop_back();
    dirty_ = true;
}

// --- structure: which bodies the scene asks for -------------------------------------

bool BulletWorld::structureChanged(bool quiet) const {
    if (dirty_) return true;
    // Quiet means the engine's membership version has not moved since the last look. The flags are
    // still compared, since isTrigger, isKinematic and debris are plain fields.
    if (quiet) {
        for (const Member& m : members_)
            if (switchOf(m.collider, m.body) != m.flag) return true;
        for (auto& h : hinges_)
            if (!h->joint) return true;
        return false;
    }
    for (const Member& m : members_) {
        const Component& c = *m.component;
        const SceneObject& o = c.object();
        // The root is compared as well as the parent, because a move higher up the tree leaves the
        // direct parent unchanged.
        if (c.isActiveAndEnabled() != m.usable || o.parent() != m.parent || rootOf(o) != m.root ||
            switchOf(m.collider, m.body) != m.flag)
            return true;
    }
    // A hinge that broke this frame.
    for (auto& h : hinges_)
        if (!h->joint) return true;
    return false;
}

// Brings the records in line with the scene, in an order that matters: members are sorted and
// sorted out by kind, singles and bodies are kept or built, stale records go, and only then are
// wheels and hinges attached, as they need the bodies.
void BulletWorld::syncStructure(Engine& engine) {
    // Taken before the pass: whatever the pass itself sets off is looked at next time.
    const std::uint64_t membership = engine.membershipVersion();
    const bool quiet = membership == seenMembership_;
    seenMembership_ = membership;
    if (!structureChanged(quiet)) return;
    dirty_ = false;
    if (!membersSorted_) {
        // Frame order: the order in which a walk over every component would meet them.
        std::sort(members_.begin(), members_.end(),
                  [](const Member& a, const Member& b) { return Component::runsBefore(*a.component, *b.component); });
        for (std::size_t i = 0; i < members_.size(); ++i) memberAt_[members_[i].component] = i;
        membersSorted_ = true;
    }
    // Marks this pass. keepSingle and keepBody put the new stamp on what the scene still wants, so
    // in pass 8 a record still marked 7 is one nobody asked for.
    ++stamp_;
    parts_.clear();
    bodies_.clear();
    mounts_.clear();
    joints_.clear();
    for (Member& m : members_) {
        Component* c = m.component;
        m.usable = c->isActiveAndEnabled();
        m.flag = switchOf(m.collider, m.body);
        m.parent = c->object().parent();
        m.root = rootOf(c->object());
        if (Collider* col = m.collider) {
            if (!usableCollider(*col)) continue;
            // A trigger never joins its body's compound; it stays a ghost of its own. A solid
            // collider whose body is inactive or disabled falls back to a static record.
            RigidBody* body = col->isTrigger ? nullptr : col->attachedBody();
            if (body && body->isActiveAndEnabled())
                parts_.push_back({body, col});
            else
                keepSingle(*col, col->isTrigger ? PhysRecord::Kind::Trigger : PhysRecord::Kind::Static);
        } else if (RigidBody* rb = m.body) {
            if (rb->isActiveAndEnabled()) bodies_.push_back(rb);
        } else if (m.mount) {
            if (c->isActiveAndEnabled()) mounts_.push_back({c, m.mount});
        } else if (HingeJoint* joint = m.joint) {
            if (joint->isActiveAndEnabled() && !joint->broken()) joints_.push_back(joint);
        }
    }
    // Sorting by body address only brings each body's colliders together; bodies are still built
    // in the order of bodies_. It must be stable, since the order within a body becomes the child
    // order of its compound and is what keepBody compares.
    std::stable_sort(parts_.begin(), parts_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (RigidBody* rb : bodies_) {
        // The comparison looks at the body alone, so the null collider does not matter. A body
        // without colliders gets an empty range and still gets a record.
        auto range = std::equal_range(parts_.begin(), parts_.end(), BodyPart{rb, nullptr},
                                      [](auto& a, auto& b) { return a.first < b.first; });
        keepBody(*rb, range.first, range.second);
    }
    // Whatever the scene no longer asks for leaves the world.
    for (std::size_t i = records_.size(); i-- > 0;)
        if (records_[i]->stamp != stamp_) destroyRecord(*records_[i]);
    // Kinematic bodies are listed too, since their velocities are also written back.
    moving_.clear();
    for (auto& r : records_)
        if (r->body.rawUnchecked()) moving_.push_back(r.get());
    auto depth = [](const PhysRecord* r) {
        int d = 0;
        for (const SceneObject* o = r->owner.get(); o && o->parent(); o = o->parent()) ++d;
        return d;
    };
    // Sorts by the number of ancestors, the order writeBack depends on; bodies at equal depth keep
    // their order in records_.
    std::stable_sort(moving_.begin(), moving_.end(), [&](auto* a, auto* b) { return depth(a) < depth(b); });
    watchedValid_ = false;
    for (auto [component, mount] : mounts_) {
        auto* rb = component->getComponent<RigidBody>();
        auto it = rb ? byBody_.find(rb) : byBody_.end();
        // Wheels need a dynamic body that has none yet. A body kept from the last pass still has
        // its wheels and is passed over, while a rebuilt one starts with a null pointer and is
        // offered to its mount again.
        if (it == byBody_.end() || it->second->kind != PhysRecord::Kind::Dynamic || it->second->wheels) continue;
        mountWheels(*it->second, *mount);
    }
    wheeled_.clear();
    for (auto& r : records_)
        if (r->wheels) wheeled_.push_back(r.get());
    syncHinges();
}

// Keeps the collider's record if its kind still fits, else builds a new one and points byCollider_
// at it. The old record is not destroyed here: when isTrigger is switched on, the Static record
// misses this pass's stamp and is swept later.
void BulletWorld::keepSingle(Collider& collider, PhysRecord::Kind kind) {
    auto it = byCollider_.find(&collider);
    if (it != byCollider_.end()) {
        PhysRecord& r = *it->second;
        if (r.kind == kind && r.stamp != stamp_) {
            r.stamp = stamp_;
            return;
        }
        if (r.kind == kind) return;
    }
    auto record = std::make_unique<PhysRecord>();
    record->kind = kind;
    record->id = stableId(&collider);
    record->owner = collider.object().handle();
    record->parts.push_back({collider.handleAs<Collider>(), collider.object().handle(), stableId(&collider)});
    record->stamp = stamp_;
    // The record lives on the heap, so this reference holds when the unique_ptr moves and when
    // records_ grows.
    PhysRecord& ref = *record;
    records_.push_back(std::move(record));
    byCollider_[&collider] = &ref;
    buildRecord(ref);
}

// Keeps the body's record if its kind, its debris flag and its list of colliders, order included,
// are unchanged; otherwise replaces it. Changes such as mass do not count here, which is what
// rebuildBody is for.
void BulletWorld::keepBody(RigidBody& body, BodyPartIt first, BodyPartIt last) {
    const PhysRecord::Kind kind = body.isKinematic ? PhysRecord::Kind::Kinematic : PhysRecord::Kind::Dynamic;
    auto it = byBody_.find(&body);
    if (it != byBody_.end()) {
        PhysRecord& r = *it->second;
        bool same =
            r.kind == kind && r.debris == body.debris && r.parts.size() == static_cast<std::size_t>(last - first);
        for (std::size_t i = 0; same && i < r.parts.size(); ++i)
            same = r.parts[i].collider.get() == (first + i)->second;
        if (same) {
            r.stamp = stamp_;
            return;
        }
    }
    // New, or its colliders changed: build it afresh, keeping its motion.
    btVector3 v(0, 0, 0), w(0, 0, 0);
    // Noted before destroyRecord, which erases the map entry and leaves the iterator unusable.
    const bool rebuilt = it != byBody_.end();
    if (rebuilt) {
        if (btRigidBody* old = it->second->rigid()) {
            v = old->getLinearVelocity();
            w = old->getAngularVelocity();
        }
        destroyRecord(*it->second);
    }
    auto record = std::make_unique<PhysRecord>();
    record->kind = kind;
    record->id = stableId(&body);
    record->owner = body.object().handle();
    record->body = body.handleAs<RigidBody>();
    record->debris = body.debris && kind == PhysRecord::Kind::Dynamic;
    record->compound = true;
    for (BodyPartIt m = first; m != last; ++m)
        record->parts.push_back({m->second->handleAs<Collider>(), m->second->object().handle(), stableId(m->second)});
    record->stamp = stamp_;
    PhysRecord& ref = *record;
    records_.push_back(std::move(record));
    byBody_[&body] = &ref;
    for (auto& p : ref.parts) byCollider_[p.collider.get()] = &ref;
    // What rides the body on wheels sets it up first (a car: its mass and balance).
    if (auto* mount = body.object().getComponent<WheelMount>()) mount->setUpChassis(body);
    buildRecord(ref);
    // buildRecord has just set the velocities from the RigidBody's fields, so the old Bullet
    // body's motion has to be put back after it.
    if (btRigidBody* rb = ref.rigid(); rb && rebuilt && kind == PhysRecord::Kind::Dynamic) {
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
    }
}

// Bullet places a rigid body by its centre of mass, so the origin is moved there along the owner's
// axes. An unrotated owner at (10, 0, 0) with com (0, 0.5, 0) gives (10, 0.5, 0). writeBack undoes
// this.
btTransform BulletWorld::bodyTransform(const PhysRecord& record) const {
    const SceneObject& o = *record.owner.get();
    btTransform t = poseOf(o);
    if (record.body) t.setOrigin(t(toBt(record.com)));
    return t;
}

// Makes the Bullet object and puts it into the world: one compound for a body, or a single shape
// for a lone collider. The record keeps the shapes because Bullet holds only bare pointers to
// them.
void BulletWorld::buildRecord(PhysRecord& record) {
    SceneObject& owner = *record.owner.get();
    if (record.kind == PhysRecord::Kind::Dynamic || record.kind == PhysRecord::Kind::Kinematic) {
        RigidBody& body = *record.body.get();
        record.com = record.kind == PhysRecord::Kind::Dynamic ? body.centerOfMass : Vec3(0);
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(record.parts.size()));
        const Quat invOwner = glm::inverse(owner.transform().rotation());
        const Vec3 ownerPos = owner.transform().position();
        for (ColliderPart& part : record.parts) {
            Collider& c = *part.collider.get();
            const Transform& t = c.object().transform();
            const Vec3 scale = t.lossyScale();
            std::unique_ptr<btCollisionShape> shape = makeShape(c, scale, record, true);
            const Quat rel = invOwner * t.rotation();
            // The collider's place in the owner's axes, plus its scaled centre turned the same
            // way, measured from the centre of mass. Without rotation, a collider 2 above the
            // owner with centre (1, 0, 0), scale 2 and com (0, 0.5, 0) lands at (2, 1.5, 0).
            const Vec3 relPos = invOwner * (t.position() - ownerPos) + rel * (c.center * scale) - record.com;
            compound->addChildShape(btTransform(toBt(rel), toBt(relPos)), shape.get());
            record.shapes.push_back(std::move(shape));
        }
        btVector3 inertia(0, 0, 0);
        float mass = 0;
        if (record.kind == PhysRecord::Kind::Dynamic) {
            // Bullet takes mass 0 to mean a fixed body, so a dynamic one gets at least 0.001.
            mass = std::max(body.mass, 1e-3f);
            // An empty compound gives no usable inertia, so the fallback is 0.4 times mass times
            // radius squared with a radius of 0.5: a mass of 10 gives 1 on each axis.
            if (compound->getNumChildShapes() > 0)
                compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);  // a body with no shape: a small ball
            inertia *= body.inertiaScale;
        }
        // There is no motion state, so poses pass only through the world transform, in syncPose
        // and writeBack.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        info.m_linearDamping = std::clamp(body.linearDamping, 0.0f, 1.0f);
        info.m_angularDamping = std::clamp(body.angularDamping, 0.0f, 1.0f);
        info.m_startWorldTransform = bodyTransform(record);
        auto rb = std::make_unique<btRigidBody>(info);
        if (record.kind == PhysRecord::Kind::Kinematic) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
        }
        record.shapes.push_back(std::move(compound));
        record.object = std::move(rb);
    } else {
        Collider& c = *record.parts.front().collider.get();
        const Transform& t = owner.transform();
        const Vec3 scale = t.lossyScale();
        std::unique_ptr<btCollisionShape> shape = makeShape(c, scale, record, false);
        btTransform pose = poseOf(owner);
        // The scaled centre is turned and moved by the pose: a collider at (5, 0, 0) with centre
        // (0, 1, 0) and scale 2 sits at (5, 2, 0) if unrotated.
        pose.setOrigin(pose(toBt(c.center * scale)));
        if (record.kind == PhysRecord::Kind::Trigger) {
            // A ghost takes part in overlap tests but, with the flag below, pushes nothing.
            auto ghost = std::make_unique<btGhostObject>();
            ghost->setCollisionShape(shape.get());
            ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            ghost->setWorldTransform(pose);
            record.object = std::move(ghost);
        } else {
            // Static colliders are fixed rigid bodies, so the wheels' rays can stand on them.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
            info.m_startWorldTransform = pose;
            record.object = std::make_unique<btRigidBody>(info);
        }
        record.object->setFriction(c.friction);
        record.object->setRestitution(c.restitution);
        record.shapes.push_back(std::move(shape));
    }
    if (record.body && !record.parts.empty()) {
        // A compound body takes the friction of its first collider.
        record.object->setFriction(record.parts.front().collider->friction);
        record.object->setRestitution(record.parts.front().collider->restitution);
    }
    // Leads from a Bullet object back to its record, whose address stays the same for as long as
    // it lives.
    record.object->setUserPointer(&record);
    // Marks the pose just used as seen, or the next syncPose would take it for a teleport.
    record.seenVersion = chainVersion(owner);
    addToWorld(record);
    if (record.body) {
        // One less than the present count can never equal it, so applyBodyChanges does not return
        // early.
        record.seenChanges = record.body->changes() - 1;  // apply constraints and velocity now
        applyBodyChanges(record);
    }
}

void BulletWorld::addToWorld(PhysRecord& record) {
    switch (record.kind) {
        case PhysRecord::Kind::Dynamic:
            if (record.debris)
                world_->addRigidBody(record.rigid(), kGroupDebris, kMaskDebris);
            else
                world_->addRigidBody(record.rigid(), kGroupDynamic, kMaskDynamic);
            break;
        case PhysRecord::Kind::Kinematic:
            world_->addRigidBody(record.rigid(), kGroupKinematic, kMaskKinematic);
            break;
        case PhysRecord::Kind::Static:
            world_->addRigidBody(record.rigid(), kGroupStatic, kMaskStatic);
            break;
        case PhysRecord::Kind::Trigger:
            world_->addCollisionObject(record.object.get(), kGroupTrigger, kMaskTrigger);
            break;
    }
    // Fixed things sleep, so the world does not refresh their bounds every step.
    if (record.kind == PhysRecord::Kind::Static || record.kind == PhysRecord::Kind::Trigger)
        record.object->setActivationState(ISLAND_SLEEPING);
}

// Undoes a record in dependency order: hinges and wheels first, as they point at the body, then
// the body leaves the world, then the lookups go. The reference is dead after the last line, so
// callers must not touch the record again.
void BulletWorld::destroyRecord(PhysRecord& record) {
    std::erase_if(hinges_, [&](const std::unique_ptr<HingeRecord>& h) {
        if (h->a != &record && h->b != &record) return false;
        world_->removeConstraint(h->constraint.get());
        return true;
    });
    if (record.wheels) record.wheels->detach();
    if (record.object) {
        if (btRigidBody* rb = record.rigid())
            world_->removeRigidBody(rb);
        else
            world_->removeCollisionObject(record.object.get());
    }
    for (auto& p : record.parts) {
        // The collider may already be going away, so its address serves only as a key and is not
        // followed.
        auto it = byCollider_.find(p.collider.rawUnchecked());
        // A newer record may have taken over this collider earlier in the same pass; its entry
        // must stay.
        if (it != byCollider_.end() && it->second == &record) byCollider_.erase(it);
    }
    if (auto it = byBody_.find(record.body.rawUnchecked());
        record.body.rawUnchecked() && it != byBody_.end() && it->second == &record)
        byBody_.erase(it);
    std::erase(moving_, &record);
    std::erase(watched_, &record);
    std::erase(wheeled_, &record);
    // The object goes before the shapes it points to.
    record.object.reset();
    record.shapes.clear();
    record.meshes.clear();
    std::erase_if(records_, [&](const std::unique_ptr<PhysRecord>& r) { return r.get() == &record; });
}

namespace {

// Builds wheels under one record's body, for the mount being offered them.
class RecordWheels final : public WheelFactory {
public:
    RecordWheels(BulletWorld& world, PhysRecord& record) : world_(world), record_(record) {}
    std::unique_ptr<WheeledBody> build(const WheeledBodyLayout& layout, WheelDriver& driver) override {
        auto wheels = std::make_unique<BulletWheels>(world_, *record_.rigid(), record_.com, layout, driver);
        // The record only borrows the wheels; the caller owns them, so wheelsGone has to clear
        // this pointer when they go.
        record_.wheels = wheels.get();
        return wheels;
    }

private:
    BulletWorld& world_;
    PhysRecord& record_;
};

}  // namespace

void BulletWorld::mountWheels(PhysRecord& record, WheelMount& mount) {
    // The factory lives only for this call, so a mount must build its wheels now and not keep it.
    RecordWheels factory(*this, record);
    mount.mountWheels(factory);
}

// The records are cleared first because the erase below finds entries by their null pointer.
void BulletWorld::wheelsGone(BulletWheels* wheels) {
    for (auto& r : records_)
        if (r->wheels == wheels) r->wheels = nullptr;
    std::erase_if(wheeled_, [](const PhysRecord* r) { return !r->wheels; });
}

// Destroying the record first makes keepBody build afresh even if nothing it compares has changed.
// The velocities then come from the RigidBody's fields. Before an engine is known, the rebuild
// waits for the next pass.
void BulletWorld::rebuildBody(RigidBody& body) {
    auto it = byBody_.find(&body);
    if (it != byBody_.end()) destroyRecord(*it->second);
    forceStructurePass();
    if (engine_) syncStructure(*engine_);
}

// --- per step --------------------------------------------------------------------------

void BulletWorld::applyBodyChanges(PhysRecord& r) {
    RigidBody& body = *r.body.get();
    if (body.changes() == r.seenChanges) return;
    r.seenChanges = body.changes();
    btRigidBody* rb = r.rigid();
    if (r.kind != PhysRecord::Kind::Dynamic) return;
    const std::uint32_t m = body.constraints();
    rb->setLinearFactor(
        btVector3(m & kFreezePositionX ? 0 : 1, m & kFreezePositionY ? 0 : 1, m & kFreezePositionZ ? 0 : 1));
    rb->setAngularFactor(
        btVector3(m & kFreezeRotationX ? 0 : 1, m & kFreezeRotationY ? 0 : 1, m & kFreezeRotationZ ? 0 : 1));
    // A factor of 0 stops new impulses on an axis but not motion already there, so the velocity is
    // multiplied by it too: with Y frozen, (3, 2, 0) becomes (3, 0, 0).
    rb->setLinearVelocity(toBt(body.velocity) * rb->getLinearFactor());
    rb->setAngularVelocity(toBt(body.angularVelocity) * rb->getAngularFactor());
    rb->activate(true);
}

// Carries moves made by other code into Bullet. The short path looks only at watched_ and needs
// three things: a valid list, unchanged membership, and no transform change since a write-back
// that was itself the only mover. Otherwise every record is checked.
void BulletWorld::syncPoses() {
    const std::uint64_t membership = engine_ ? engine_->membershipVersion() : 0;
    const bool watchedHold = watchedValid_ && membership == watchedMembership_;
    if (watchedHold && onlyWrittenBack_ && Transform::changesOnThisThread() == changesWritten_) {
        // Only the last write-back moved anything: nothing else can need a teleport.
        for (PhysRecord* r : watched_) syncPose(*r);
    } else {
        for (auto& r : records_) syncPose(*r);
        if (!watchedHold) {
            watchCarried();
            watchedMembership_ = membership;
        }
    }
    changesSynced_ = Transform::changesOnThisThread();
}

// Collects the records that need a look even when only physics moved things: those with a body,
// for its changes and forces, and colliders on or under a dynamic body. A trigger carried by a car
// is watched, a wall standing on its own is not.
void BulletWorld::watchCarried() {
    std::vector<const SceneObject*> carriers;
    for (PhysRecord* r : moving_)
        if (r->kind == PhysRecord::Kind::Dynamic)
            if (const SceneObject* o = r->owner.get()) carriers.push_back(o);
    watched_.clear();
    for (auto& r : records_) {
        bool watch = r->body.rawUnchecked() != nullptr;
        for (const SceneObject* o = r->owner.get(); o && !watch; o = o->parent())
            watch = std::find(carriers.begin(), carriers.end(), o) != carriers.end();
        if (watch) watched_.push_back(r.get());
    }
    watchedValid_ = true;
}

void BulletWorld::syncPose(PhysRecord& r) {
    SceneObject* owner = r.owner.get();
    if (!owner) return;
    if (r.body.rawUnchecked()) {
        // The record was built for a body that is now gone; going on would treat it as a lone
        // collider.
        if (!r.body) return;
        applyBodyChanges(r);
        if (r.kind == PhysRecord::Kind::Dynamic && r.body->pendingForce != Vec3(0)) {
            r.rigid()->applyCentralForce(toBt(r.body->pendingForce));
            r.rigid()->activate(true);
            // Cleared once handed over, so a force acts in one step even when a frame runs
            // several.
            r.body->pendingForce = Vec3(0);
        }
    }
    const std::uint64_t v = chainVersion(*owner);
    if (v == r.seenVersion) return;
    r.seenVersion = v;
    // Code moved the object: the body follows (a teleport for dynamic bodies).
    btTransform t = bodyTransform(r);
    if (!r.body) {
        const Collider* c = r.parts.front().collider.get();
        if (c) t.setOrigin(t(toBt(c->center * owner->transform().lossyScale())));
    }
    r.object->setWorldTransform(t);
    if (btRigidBody* rb = r.rigid(); rb && r.kind == PhysRecord::Kind::Dynamic) {
        // Left out for kinematic bodies on purpose: Bullet works out their velocity from the gap
        // between these two transforms, and closing it would make a moved one push as if it stood
        // still.
        rb->setInterpolationWorldTransform(t);
        rb->activate(true);
    }
    // These records sleep, so Bullet does not refresh their bounds, and the broadphase would go on
    // finding them in the old place.
    if (r.kind == PhysRecord::Kind::Static || r.kind == PhysRecord::Kind::Trigger)
        world_->updateSingleAabb(r.object.get());
}

void BulletWorld::writeBack() {
    // Whether anything besides this write-back moves objects between two syncs.
    const bool clean = Transform::changesOnThisThread() == changesSynced_;
    // Parents first, so a body under another moving body (a hood on its car) lands where
    // its own body says once its parent has moved.
    for (PhysRecord* rp : moving_) {
        PhysRecord& r = *rp;
        btRigidBody* rb = r.rigid();
        RigidBody* body = r.body.get();
        SceneObject* owner = r.owner.get();
        if (!body || !owner) continue;
        body->velocity = fromBt(rb->getLinearVelocity());
        body->angularVelocity = fromBt(rb->getAngularVelocity());
        // Velocities are copied for every live body, but a pose only for an awake dynamic one. A
        // sleeping body's transform stays untouched, so its version does not change.
        if (r.kind != PhysRecord::Kind::Dynamic || !rb->isActive()) continue;
        const btTransform& t = rb->getWorldTransform();
        const Quat rot = fromBt(t.getRotation());
        // The reverse of bodyTransform: a body origin at (10, 0.5, 0) with com (0, 0.5, 0) and no
        // rotation puts the owner back at (10, 0, 0).
        owner->transform().setPositionAndRotation(fromBt(t.getOrigin()) - rot * r.com, rot);
    }
    // What we wrote is no teleport, for the body or for any body below it.
    for (PhysRecord* rp : moving_)
        if (rp->kind == PhysRecord::Kind::Dynamic)
            if (SceneObject* owner = rp->owner.get()) rp->seenVersion = chainVersion(*owner);
    onlyWrittenBack_ = clean;
    // If the counter still reads this at the next syncPoses, nothing on this thread has moved a
    // transform in between.
    changesWritten_ = Transform::changesOnThisThread();
}

void BulletWorld::step(Engine& engine) {
    engine_ = &engine;
    syncPoses();
    // With 0 substeps Bullet advances exactly once by the time given, with no time carried over
    // and no interpolation.
    world_->stepSimulation(btScalar(FixedStep::kStepSeconds), 0, btScalar(FixedStep::kStepSeconds));
    ++steps_;
    if (broadphase_->crowded() && !crowdTold_) {
        crowdTold_ = true;
        engine.log().warn(
            "physics: more than {} pairs of bounds tested between two steps, bodies piled in one place; from now "
            "on this scene's bodies are searched by collision group, at most {} tests a step and {} pairs",
            PhysicsSystem::kSearchBudget, PhysicsSystem::kSearchBudget, PhysicsSystem::kMaxPairs);
    }
    checkBrokenHinges(engine);
    // Written back before events go out, so handlers see the poses this step produced.
    writeBack();
    dispatchEvents();
}

// The structure is synced once, ahead of the steps. With zero steps it is still synced, and the
// wheel drivers still get stepsDone.
void BulletWorld::frame(Engine& engine, int steps) {
    engine_ = &engine;
    syncStructure(engine);
    for (int i = 0; i < steps; ++i) step(engine);
    for (PhysRecord* r : wheeled_)
        if (r->wheels) r->wheels->driver().stepsDone(*r->wheels);
}

void BulletWorld::objectRemoved(SceneObject& object) {
    for (std::size_t i = records_.size(); i-- > 0;) {
        PhysRecord& r = *records_[i];
        bool gone = r.owner.rawUnchecked() == &object;
        // A body is also torn down when only one of its colliders' objects goes; the forced pass
        // then builds it again from the colliders that remain.
        for (auto& p : r.parts) gone = gone || p.object.rawUnchecked() == &object;
        if (gone) destroyRecord(r);
    }
    // A later object or component may be given the same address and must not inherit this one's
    // number.
    ids_.erase(&object);
    for (auto& c : object.components()) ids_.erase(c.get());
    forceStructurePass();
}

// --- the system ------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<BulletWorld>()) {}

PhysicsSystem::~PhysicsSystem() = default;

// Members join when the engine's frame lists take them in, at the start of the frame
// after they arrive (this runs right before), so a body made during a frame starts
// moving in the next, as every other new component starts its moments then.
void PhysicsSystem::onInput(Engine&) { world_->admitArrivals(); }
void PhysicsSystem::onPhysics(Engine& engine, int steps) { world_->frame(engine, steps); }
void PhysicsSystem::onComponentAdded(Component& component) { world_->componentAdded(component); }
void PhysicsSystem::onComponentChanged(Component& component) { world_->componentChanged(component); }
void PhysicsSystem::onComponentRemoved(Component& component) { world_->componentRemoved(component); }
void PhysicsSystem::onObjectRemoved(SceneObject& object) { world_->objectRemoved(object); }
void PhysicsSystem::onSceneActivated(Engine&) {
    // A fresh world for every scene, so a level replays the same way each visit; the
    // persistent scene's bodies are built again with the new scene's.
    world_->clear();
}
std::optional<RaycastHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 bool fixedOnly) const {
    return world_->raycast(origin, direction, maxDistance, fixedOnly);
}
void PhysicsSystem::stepOnce(Engine& engine) {
    world_->syncOnly(engine);
    // step builds no records for new components; it works on those the last structure pass left.
    world_->step(engine);
}
std::uint64_t PhysicsSystem::stepCount() const { return world_->steps(); }
int PhysicsSystem::overlappingPairs() const {
    return world_->broadphase().getOverlappingPairCache()->getNumOverlappingPairs();
}
std::uint64_t PhysicsSystem::boundsTested() const { return world_->broadphase().lastTested(); }
void PhysicsSystem::rebuildBody(RigidBody& body) { world_->rebuildBody(body); }

}  // namespace platform
