#pragma once
// A one-shot slow-motion shot: a car entering fast starts it, the game eases down
// toward a fifth of full speed, then back up to exactly full speed whatever the car
// does meanwhile, with the smooth-follow camera showing the car throughout. Only one
// such shot runs at a time across every zone of the scene.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/smooth_follow.h"
#include "platform/vehicle/vehicle_controller.h"

class SceneSlower : public platform::Component {
    STUNT_COMPONENT(SceneSlower)
public:
    static void describe(platform::ClassBuilder<SceneSlower>& c);

    static constexpr float kTriggerSpeed = 70;  // km/h to exceed on entering
    static constexpr float kSlowScale = 0.2f;
    static constexpr float kEaseDownRate = 5;
    static constexpr float kEaseUpRate = 2;
    // Below this the shot turns back up; above this it snaps to full speed.
    static constexpr float kTurnScale = 0.25f;
    static constexpr float kEndScale = 0.95f;

    // A shot is running somewhere in the scene.
    static bool running() { return a; }

    // The player's car; empty: the car kept for the mission, taken on the first frame.
    platform::Handle<platform::VehicleController> vehicle;
    platform::Handle<platform::SmoothFollow> SMCam;
    platform::Handle<platform::ChaseCamera> chaseCam;

    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerLeave(platform::Collider& other) override;
    void onAfterFrame() override;

private:
    static inline bool a = false;
    bool slower = false;
    bool faster = false;
    bool chk = false;
};
