/*
 * Switches one scene object on or off for bound controls. The handlers find their object through
 * which() at each call, so a target set later takes effect at once.
 */
#include "frontend/ShowHide.h"

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"

void ShowHide::describe(platform::ClassBuilder<ShowHide>& c) {
    c.field("target", &ShowHide::target)
        .handler("show", &ShowHide::show)
        .handler("hide", &ShowHide::hide)
        .handler("toggle", &ShowHide::toggle);
}

platform::SceneObject& ShowHide::which() { return target ? *target : object(); }

void ShowHide::show() { which().setActive(true); }
void ShowHide::hide() { which().setActive(false); }
void ShowHide::toggle() { which().setActive(!which().activeSelf()); }
