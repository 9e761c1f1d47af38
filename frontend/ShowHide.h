#pragma once
// Shows, hides or toggles one object for the controls bound to it (a dialog, a panel).
// Without a `target` it acts on its own object, so it can sit on the panel it opens.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class ShowHide : public platform::Component {
    STUNT_COMPONENT(ShowHide)
public:
    static void describe(platform::ClassBuilder<ShowHide>& c);

    platform::Handle<platform::SceneObject> target;

    void show();
    void hide();
    void toggle();

private:
    platform::SceneObject& which();
};
