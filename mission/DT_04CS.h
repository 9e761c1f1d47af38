#pragma once
// A blade and its collider, looping from the first frame.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class DT_04CS : public platform::Component {
    STUNT_COMPONENT(DT_04CS)
public:
    void onFirstFrame() override;
};
