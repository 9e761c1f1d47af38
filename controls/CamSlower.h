#pragma once
// A slow-motion stretch (a jump, a stunt): while the player's car is inside it after
// entering fast, the game eases into slow motion and the smooth-follow camera shows the
// car; leaving, or crawling through it, gives full speed and the chase camera back.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/smooth_follow.h"
#include "platform/vehicle/vehicle_controller.h"

class CamSlower : public platform::Component {
    STUNT_COMPONENT(CamSlower)
public:
    static void describe(platform::ClassBuilder<CamSlower>& c);

    static constexpr float kTriggerSpeed = 70;  // km/h to exceed on entering
    static constexpr float kCancelSpeed = 30;   // km/h below which slow motion ends inside
    static constexpr float kSlowScale = 0.2f;
    static constexpr float kEaseRate = 2;

    platform::Handle<platform::SmoothFollow> SMCam;
    platform::Handle<platform::ChaseCamera> chaseCam;
    // The player's car; empty: the car kept for the mission, taken on the first frame.
    platform::Handle<platform::VehicleController> vehicle;

    bool slowing() const { return stunt; }

    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerStay(platform::Collider& other) override;
    void onTriggerLeave(platform::Collider& other) override;
    void onAfterFrame() override;

private:
    void endSlowMotion();
    bool stunt = false;
};
