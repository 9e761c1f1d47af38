#pragma once
// A swinging arm on a trunk: both loop from the first frame.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class DT_01CS : public platform::Component {
    STUNT_COMPONENT(DT_01CS)
public:
    void onFirstFrame() override;
};
