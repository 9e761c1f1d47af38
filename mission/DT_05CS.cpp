/*
 * Sets looping first, then starts one clip; without an animation player nothing happens.
 */
#include "mission/DT_05CS.h"

#include "platform/anim/animation_player.h"

void DT_05CS::onFirstFrame() {
    auto* player = getComponent<platform::AnimationPlayer>();
    if (!player) return;
    player->setWrapMode(platform::WrapMode::Loop);
    player->play("blade2");
}
