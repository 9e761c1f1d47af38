#pragma once
// A second blade, looping from the first frame.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class DT_05CS : public platform::Component {
    STUNT_COMPONENT(DT_05CS)
public:
    void onFirstFrame() override;
};
