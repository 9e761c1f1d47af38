/*
 * Sets looping on the object's animation player, then starts the collider and blade clips
 * together.
 */
#include "mission/DT_04CS.h"

#include "platform/anim/animation_player.h"

void DT_04CS::onFirstFrame() {
    auto* player = getComponent<platform::AnimationPlayer>();
    if (!player) return;
    player->setWrapMode(platform::WrapMode::Loop);
    player->play("blade_col1");
    player->play("blade1");
}
