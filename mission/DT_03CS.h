#pragma once
// A second trunk with its own collider swing: both loop from the first frame.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class DT_03CS : public platform::Component {
    STUNT_COMPONENT(DT_03CS)
public:
    void onFirstFrame() override;
};
