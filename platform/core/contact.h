#pragma once
// One contact point between two bodies, as the physics world reports it after a step.
#include "platform/core/math.h"

namespace platform {

class SceneObject;

struct Contact {
    SceneObject* other = nullptr;  // the object on the far side
    // The object whose collider touched: the receiver itself, or, when a body hears
    // of a contact, the part below it that made it.
    SceneObject* toucher = nullptr;
    Vec3 point{0, 0, 0};   // world position of the contact
    Vec3 normal{0, 1, 0};  // world normal, pointing toward this object
    float impulse = 0;     // impulse of the step, in newton-seconds
    Vec3 relativeVelocity{0, 0, 0};
};

}  // namespace platform
