#pragma once
// A hazard whose clips loop once something starts them.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class DT_02CS : public platform::Component {
    STUNT_COMPONENT(DT_02CS)
public:
    void onFirstFrame() override;
};
