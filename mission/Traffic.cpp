/*
 * Advances the object along its own z axis by a step scaled with the frame time: a speed of 1
 * gives 20 units a second at any frame rate.
 */
#include "mission/Traffic.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/colliders.h"

void Traffic::describe(platform::ClassBuilder<Traffic>& c) { c.field("speed", &Traffic::speed); }

void Traffic::onFirstFrame() { pos = transform().position(); }

void Traffic::onAfterFrame() { transform().translateLocal({0, 0, kSpeedScale * speed * engine().clock().deltaTime()}); }

void Traffic::onTriggerEnter(platform::Collider& other) {
    if (other.object().compareTag("repos")) transform().setPosition(pos);
}
