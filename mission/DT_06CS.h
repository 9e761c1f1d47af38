#pragma once
// The spikes' zone: anything that enters it, traffic included, fires the spikes.
#include "platform/core/class_info.h"
#include "platform/core/component.h"

class DT_06CS : public platform::Component {
    STUNT_COMPONENT(DT_06CS)
public:
    void onTriggerEnter(platform::Collider& other) override;
};
