/*
 * Shows the car's speed, without its sign and rounded to a whole number, on the text label of its
 * own object, finding the player's car when none is assigned.
 */
#include "platform/vehicle/speed_readout.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/vehicle_controller.h"

namespace platform {

void SpeedReadout::describe(ClassBuilder<SpeedReadout>& c) { c.field("vehicle", &SpeedReadout::vehicle); }

void SpeedReadout::onAfterFrame() {
    if (!vehicle)
        if (VehicleController* player = findPlayerVehicle(engine())) vehicle = player->handleAs<VehicleController>();
    auto* label = getComponent<TextLabel>();
    if (!vehicle || !label) return;
    const int kmh = static_cast<int>(std::lround(vehicle->speed()));
    // speed() is never negative, so the initial -1 makes the first reading reach the label.
    if (kmh == shown_) return;
    shown_ = kmh;
    label->setText(std::to_string(kmh));
}

}  // namespace platform
