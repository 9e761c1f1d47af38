#include "platform/audio/sound_player.h"
#include "platform/core/component_registry.h"
#include "platform/deform/deformable_part.h"
#include "platform/effects/motion_blur.h"
#include "platform/effects/particle_emitter.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void registerPlatformComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>();
    registry.add<Canvas>();
    registry.add<RectTransform>();
    registry.add<FillImage>();
    registry.add<TextLabel>();
    registry.add<UiButton>();
    registry.add<PointerBinding>();
    registry.add<MeshFilter>();
    registry.add<Camera>();
    registry.add<VehicleController>();
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<CylinderCollider>();
    registry.add<ConvexHullCollider>();
    registry.add<MeshCollider>();
    registry.add<RigidBody>();
    registry.add<HingeJoint>();
    registry.add<DeformablePart>();
    registry.add<SceneLighting>();
    registry.add<ParticleEmitter>();
    registry.add<MotionBlur>();
}

}  // namespace platform
