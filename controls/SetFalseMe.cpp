/*
 * Each enabling schedules SetFalse, by its registered name, `timer` seconds ahead, and that call
 * deactivates the whole object.
 */
#include "controls/SetFalseMe.h"

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"

void SetFalseMe::describe(platform::ClassBuilder<SetFalseMe>& c) {
    c.field("timer", &SetFalseMe::timer).handler("SetFalse", &SetFalseMe::SetFalse);
}

void SetFalseMe::onEnabled() { invoke("SetFalse", timer); }

void SetFalseMe::SetFalse() { object().setActive(false); }
