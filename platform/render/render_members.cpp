/*
 * Sorts the engine's components into lists of cameras, meshes, emitters and lightings as they come
 * and go.
 */
#include "platform/render/render_members.h"

#include "platform/core/engine.h"
#include "platform/effects/particle_emitter.h"
#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh.h"

namespace platform {

void RenderMembers::onComponentAdded(Component& c) {
    // The chain stops at the first list whose add() returns true.
    cameras_.add(c) || meshes_.add(c) || emitters_.add(c) || lightings_.add(c);
}

void RenderMembers::onComponentRemoved(Component& c) {
    cameras_.remove(c) || meshes_.remove(c) || emitters_.remove(c) || lightings_.remove(c);
}

const RenderMembers* RenderMembers::of(const Engine& engine) { return engine.system<RenderMembers>(); }

}  // namespace platform
