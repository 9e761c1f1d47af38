/*
 * Sets looping on the object's animation player, then starts the collider and trunk clips
 * together.
 */
#include "mission/DT_03CS.h"

#include "platform/anim/animation_player.h"

void DT_03CS::onFirstFrame() {
    auto* player = getComponent<platform::AnimationPlayer>();
    if (!player) return;
    player->setWrapMode(platform::WrapMode::Loop);
    player->play("trunk_col2");
    player->play("trunk2");
}
