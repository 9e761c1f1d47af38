/*
 * Sets looping before it starts the two clips; without an animation player it does nothing.
 */
#include "mission/DT_01CS.h"

#include "platform/anim/animation_player.h"

void DT_01CS::onFirstFrame() {
    auto* player = getComponent<platform::AnimationPlayer>();
    if (!player) return;
    player->setWrapMode(platform::WrapMode::Loop);
    player->play("arm");
    player->play("trunk");
}
