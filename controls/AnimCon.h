#pragma once
// A panel that fades in by its animation: the animation starts `Delay` seconds after
// the panel is shown, and hiding the panel leaves every picture and text on it fully
// transparent, so it is invisible until the animation colours it again.
#include "platform/anim/animator.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class AnimCon : public platform::Component {
    STUNT_COMPONENT(AnimCon)
public:
    static void describe(platform::ClassBuilder<AnimCon>& c);

    platform::Handle<platform::Animator> Anim;
    float Delay = 0;

    void activ();

    void onEnabled() override;
    void onDisabled() override;
};
