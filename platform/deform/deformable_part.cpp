#include "platform/deform/deformable_part.h"

#include <algorithm>

#include "platform/core/field_codec.h"
#include "platform/render/mesh.h"

namespace platform {

void DeformablePart::describe(ClassBuilder<DeformablePart>&) {}

DeformablePart::SubscriptionId DeformablePart::subscribeContact(ContactHandler handler) {
    subscriptions_.push_back({nextId_, std::move(handler)});
    return nextId_++;
}

void DeformablePart::unsubscribeContact(SubscriptionId id) {
    std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

void DeformablePart::raiseContact(const Vec3& point) {
    // A handler may unsubscribe itself; call a copy.
    const auto list = subscriptions_;
    for (const auto& s : list) s.handler(point);
}

void DeformablePart::setStructuralDamage(float damage) { damage_ = std::clamp(damage, 0.0f, 1.0f); }

bool DeformablePart::hasMesh() const {
    const auto* mesh = getComponent<MeshFilter>();
    return mesh && mesh->visible;
}

}  // namespace platform
