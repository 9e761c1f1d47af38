#pragma once
// Hides its own object `timer` seconds after it is shown (a toast, a hint).
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class SetFalseMe : public platform::Component {
    STUNT_COMPONENT(SetFalseMe)
public:
    static void describe(platform::ClassBuilder<SetFalseMe>& c);

    float timer = 3;

    void SetFalse();

    void onEnabled() override;
};
