#pragma once
// The camera's motion blur: while enabled on the drawing camera, each frame keeps a
// trace of the frames before it, so a boosting car's world streaks past.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

namespace platform {

class MotionBlur : public Component {
    STUNT_COMPONENT(MotionBlur)
public:
    static void describe(ClassBuilder<MotionBlur>& c);

    // How much of the previous frame shows through, 0..0.95.
    float amount = 0.55f;
};

}  // namespace platform
