#pragma once
// How far ahead of the ghost or behind it the player is, on the display: the countdown's
// seconds now less the seconds at which the best run was as far along the course, so
// "-1.2 s" is a second and a bit ahead and "+0.8 s" behind. Shown while the ghost drives
// and the player's car is under way; it holds its last figure once the car is across
// the line.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/vehicle_controller.h"

class GhostCar;
class Timer;

class GhostGap : public platform::Component {
    STUNT_COMPONENT(GhostGap)
public:
    static void describe(platform::ClassBuilder<GhostGap>& c);

    static constexpr platform::Color kAhead{0.35f, 1.0f, 0.45f, 1}, kBehind{1.0f, 0.5f, 0.35f, 1};

    platform::Handle<GhostCar> ghost;
    // The figure, and what is shown with it (its caption); hidden while there is no figure.
    platform::Handle<platform::TextLabel> label;
    platform::Handle<platform::SceneObject> display;

    // The last figure shown, in seconds (negative: ahead).
    float gap() const { return gap_; }

    void onFirstFrame() override;
    void onAfterFrame() override;

private:
    void show(bool shown);

    platform::Handle<platform::VehicleController> car_;
    platform::Handle<Timer> timer_;
    float gap_ = 0;
};
