#pragma once
// The speedometer on the display: the car's speed in whole km/h on a text label.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {

class VehicleController;

class SpeedReadout : public Component {
    STUNT_COMPONENT(SpeedReadout)
public:
    static void describe(ClassBuilder<SpeedReadout>& c);

    // The car read; the object tagged "Player" when empty.
    Handle<VehicleController> vehicle;

    void onAfterFrame() override;

private:
    int shown_ = -1;  // the label is rebuilt only when the number changes
};

}  // namespace platform
