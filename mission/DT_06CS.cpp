/*
 * Looks the spikes up by tag on each entry and plays their clip, if both exist.
 */
#include "mission/DT_06CS.h"

#include "platform/anim/animation_player.h"
#include "platform/core/engine.h"

void DT_06CS::onTriggerEnter(platform::Collider&) {
    platform::SceneObject* spikes = engine().findWithTag("spikes");
    if (!spikes) return;
    if (auto* player = spikes->getComponent<platform::AnimationPlayer>()) player->play("spikes");
}
