#pragma once
// The boost button. A double tap starts a boost while the car has more than 8 of its
// 100 nitro; the boost runs until a finger next lifts from the button or the reserve
// runs low. While it runs the boost level rises toward 1 (the input feeder turns it
// into the car's boost input), the button shows its boost face, the flame burns and the
// camera blurs; a bar shows the reserve at all times. The first boost also ends the
// one-time boost tutorial.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/effects/motion_blur.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/boost_source.h"
#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/vehicle_controller.h"

class DoubleClickTest : public platform::Component, public platform::BoostSource {
    STUNT_COMPONENT(DoubleClickTest)
public:
    static void describe(platform::ClassBuilder<DoubleClickTest>& c);

    static constexpr float kDoubleClickTimeLimit = 0.35f;  // scaled seconds
    static constexpr float kReserveThreshold = 8;          // a boost needs more; it stops below
    static constexpr float kReserveScale = 100;

    std::string singleTapMove;
    std::string doubleTapMove;
    platform::Handle<platform::UiButton> boostrace;
    std::string race = "race";    // the button's face while no boost runs
    std::string boost = "boost";  // its face, pressed or not, while a boost runs
    std::string glow = "glow";    // its pressed face while no boost runs
    float input = 0;              // boost level, 0..1
    bool pressing = false;        // a boost is running
    platform::Handle<platform::TouchButton> vehicleButtons;
    platform::Handle<platform::VehicleController> vehicle;
    platform::Handle<platform::FillImage> BoostBar;
    platform::Handle<platform::SceneObject> Effect;
    platform::Handle<platform::MotionBlur> mb;

    // Bound to the button's pointer going down: each call runs one tap routine.
    void startClick();
    platform::Routine ClickEvent();

    float boostLevel() const override { return input; }

    bool receivesPointer() const override { return true; }
    void onPointerUp(const platform::PointerEvent& e) override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDisabled() override;

private:
    void doubleTap();
    void stopBoost();

    float doubleClickTimeLimit = kDoubleClickTimeLimit;
    bool clickedOnce = false;  // shared by every running tap routine
    float count = 0;           // scaled seconds into the current window, shared too
};
