/*
 * Registers the blur strength with the class builder as field "amount".
 */
#include "platform/effects/motion_blur.h"

#include "platform/core/field_codec.h"

namespace platform {

void MotionBlur::describe(ClassBuilder<MotionBlur>& c) { c.field("amount", &MotionBlur::amount); }

}  // namespace platform
