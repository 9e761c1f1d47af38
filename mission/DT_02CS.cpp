/*
 * Sets looping on the object's animation player and starts no clip itself.
 */
#include "mission/DT_02CS.h"

#include "platform/anim/animation_player.h"

void DT_02CS::onFirstFrame() {
    auto* player = getComponent<platform::AnimationPlayer>();
    if (!player) return;
    player->setWrapMode(platform::WrapMode::Loop);
}
