// Hinge joints: a hood or a boot lid swinging on its car until it breaks away.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"

namespace platform {

// Brings the Bullet constraints in line with joints_: first drops records whose joint is gone or
// no longer listed, then builds one for each joint that has none. A joint whose bodies are not
// ready is skipped and tried again on the next call.
void BulletWorld::syncHinges() {
    std::erase_if(hinges_, [&](const std::unique_ptr<HingeRecord>& h) {
        HingeJoint* j = h->joint.get();
        const bool keep = j && std::find(joints_.begin(), joints_.end(), j) != joints_.end();
        // The world holds a plain pointer to the constraint, so it must be taken out before the
        // record that owns it is erased.
        if (!keep) world_->removeConstraint(h->constraint.get());
        return !keep;
    });
    for (HingeJoint* joint : joints_) {
        if (std::any_of(hinges_.begin(), hinges_.end(), [&](auto& h) { return h->joint.get() == joint; })) continue;
        auto* own = joint->getComponent<RigidBody>();
        auto ita = own ? byBody_.find(own) : byBody_.end();
        if (ita == byBody_.end() || ita->second->kind != PhysRecord::Kind::Dynamic) continue;
        PhysRecord* a = ita->second;
        PhysRecord* b = nullptr;
        if (RigidBody* other = joint->connectedBody.get()) {
            auto itb = byBody_.find(other);
            // A connected body that is named but not yet registered delays the hinge; going on
            // with no b would pin the joint to the world instead.
            if (itb == byBody_.end()) continue;
            b = itb->second;
        }
        const SceneObject& ao = joint->object();
        // Bullet places a body's origin at its centre of mass, so the anchor is shifted by it: an
        // anchor at y 1.0 with the centre at 0.4 gives 0.6.
        const btVector3 pivotA = toBt(joint->anchor - a->com);
        const btVector3 axisA = toBt(glm::normalize(joint->axis));
        std::unique_ptr<btHingeConstraint> c;
        if (b) {
            // The anchor and axis go from the joint's object to world space and then into b's
            // frame. The axis is a direction, so it takes the rotation alone.
            const btTransform tb = b->rigid()->getWorldTransform().inverse();
            const btVector3 worldPivot = toBt(ao.transform().transformPoint(joint->anchor));
            const btVector3 worldAxis = toBt(ao.transform().rotation() * glm::normalize(joint->axis));
            c = std::make_unique<btHingeConstraint>(*a->rigid(), *b->rigid(), pivotA, tb(worldPivot), axisA,
                                                    tb.getBasis() * worldAxis);
        } else {
            c = std::make_unique<btHingeConstraint>(*a->rigid(), pivotA, axisA);
        }
        c->setLimit(glm::radians(joint->lowerLimit), glm::radians(joint->upperLimit));
        // An infinite breakForce leaves Bullet's own threshold in place.
        if (std::isfinite(joint->breakForce)) c->setBreakingImpulseThreshold(joint->breakForce);
        // The true turns off collisions between the two linked bodies.
        world_->addConstraint(c.get(), true);
        auto h = std::make_unique<HingeRecord>();
        h->joint = joint->handleAs<HingeJoint>();
        h->a = a;
        h->b = b;
        h->constraint = std::move(c);
        hinges_.push_back(std::move(h));
    }
}

void BulletWorld::checkBrokenHinges(Engine& engine) {
    std::erase_if(hinges_, [&](const std::unique_ptr<HingeRecord>& h) {
        // Bullet disables a constraint once its impulse passes the breaking threshold, so a
        // disabled one is taken as broken.
        if (h->constraint->isEnabled()) return false;
        world_->removeConstraint(h->constraint.get());
        if (HingeJoint* j = h->joint.get()) {
            j->markBroken();
            engine.destroy(*j);
        }
        return true;
    });
}

}  // namespace platform
