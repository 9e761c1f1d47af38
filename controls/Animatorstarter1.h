#pragma once
// Starts an animation `Timee` seconds after the scene's first frame.
#include "platform/anim/animator.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class Animatorstarter1 : public platform::Component {
    STUNT_COMPONENT(Animatorstarter1)
public:
    static void describe(platform::ClassBuilder<Animatorstarter1>& c);

    platform::Handle<platform::Animator> anim;
    float Timee = 0;

    void startAnimator();

    void onFirstFrame() override;

private:
    float startTime = 0;
    bool chk = false;
};
