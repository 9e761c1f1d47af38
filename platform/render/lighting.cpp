/*
 * Registers the sun, sky, ambient, fog and shadow settings with the class builder, pairing each
 * name with the member it stands for.
 */
#include "platform/render/lighting.h"

#include "platform/core/field_codec.h"

namespace platform {

void SceneLighting::describe(ClassBuilder<SceneLighting>& c) {
    // The name is a plain string, so renaming a member in C++ does not rename the field it is
    // registered under.
    c.field("sunAngles", &SceneLighting::sunAngles)
        .field("sunColor", &SceneLighting::sunColor)
        .field("sunIntensity", &SceneLighting::sunIntensity)
        .field("skyTop", &SceneLighting::skyTop)
        .field("skyHorizon", &SceneLighting::skyHorizon)
        .field("ground", &SceneLighting::ground)
        .field("ambient", &SceneLighting::ambient)
        .field("fogColor", &SceneLighting::fogColor)
        .field("fogStart", &SceneLighting::fogStart)
        .field("fogEnd", &SceneLighting::fogEnd)
        .field("shadows", &SceneLighting::shadows)
        .field("shadowDistance", &SceneLighting::shadowDistance);
}

}  // namespace platform
