/*
 * Queues one delayed call on the first frame, and that call enables the animator if one is set.
 * The call goes by name, so "startAnimator" must stay registered in describe.
 */
#include "controls/Animatorstarter1.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

void Animatorstarter1::describe(platform::ClassBuilder<Animatorstarter1>& c) {
    c.field("anim", &Animatorstarter1::anim)
        .field("Timee", &Animatorstarter1::Timee)
        .handler("startAnimator", &Animatorstarter1::startAnimator);
}

void Animatorstarter1::onFirstFrame() {
    startTime = static_cast<float>(engine().clock().unscaledTime());
    invoke("startAnimator", Timee);
}

void Animatorstarter1::startAnimator() {
    if (anim) anim->setEnabled(true);
}
