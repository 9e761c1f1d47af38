/*
 * Fills a ComponentRegistry with the component classes that scene files and templates may use.
 * While building an object, the scene builder looks up each component's "type" in its registry,
 * creates an instance from the ClassInfo it finds and reads the remaining keys through that
 * class's fields.
 */
#include "platform/ads/ad_overlay_view.h"
#include "platform/anim/animation_player.h"
#include "platform/anim/animator.h"
#include "platform/audio/sound_player.h"
#include "platform/core/component_registry.h"
#include "platform/deform/deformable_part.h"
#include "platform/effects/motion_blur.h"
#include "platform/effects/particle_emitter.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh.h"
#include "platform/ui/controls.h"
#include "platform/ui/device_hint.h"
#include "platform/ui/fill_mirror.h"
#include "platform/ui/graphics.h"
#include "platform/ui/key_button.h"
#include "platform/ui/open_url.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layers.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/car_audio.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/input_feeder.h"
#include "platform/vehicle/orbit_behaviour.h"
#include "platform/vehicle/smooth_follow.h"
#include "platform/vehicle/speed_readout.h"
#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/waypoints.h"

namespace platform {

// Has to run before scenes are built from the registry. An unknown type is recorded as an error,
// and one error rejects the whole scene, not just that component. The order of components on an
// object follows its "components" list, not the order here.
void registerPlatformComponents(ComponentRegistry& registry) {
    // The fields named in describe() are the keys a file may set, besides "type" and "enabled".
    // They are read directly, without setVolume(), so a volume of 1.5 stays 1.5 in the field and
    // is clamped to 1.0 when play() starts the voice.
    registry.add<AudioSource>();
    registry.add<Canvas>();
    registry.add<RectTransform>();
    registry.add<FillImage>();
    registry.add<TextLabel>();
    registry.add<UiButton>();
    registry.add<PointerBinding>();
    registry.add<ModalPanel>();
    registry.add<KeyButton>();
    registry.add<DeviceHint>();
    registry.add<FillMirror>();
    registry.add<CarAudio>();
    registry.add<SoundOnShow>();
    registry.add<ads::AdControl>();
    registry.add<OpenUrl>();
    registry.add<MeshFilter>();
    registry.add<Camera>();
    registry.add<VehicleController>();
    // The scene builder counts every component that is a Collider, whatever its shape: the 4097th
    // in one file stops the build with an error.
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<CylinderCollider>();
    registry.add<ConvexHullCollider>();
    registry.add<MeshCollider>();
    registry.add<RigidBody>();
    registry.add<HingeJoint>();
    registry.add<DeformablePart>();
    registry.add<AnimationPlayer>();
    registry.add<Animator>();
    registry.add<TouchDispatcher>();
    registry.add<TouchButton>();
    registry.add<SteeringWheel>();
    registry.add<SteeringModeControls>();
    registry.add<VehicleInputFeeder>();
    registry.add<ChaseCamera>();
    registry.add<SmoothFollow>();
    registry.add<OrbitBehaviour>();
    registry.add<WaypointContainer>();
    registry.add<WaypointSpeed>();
    registry.add<Autopilot>();
    registry.add<SpeedReadout>();
    registry.add<SceneLighting>();
    registry.add<ParticleEmitter>();
    registry.add<MotionBlur>();
}

}  // namespace platform
