#pragma once
// What a car sounds like, heard from where it is: the engine loop, its pitch following
// the revolutions and its loudness the throttle; a crash on every hard contact, louder
// the harder the hit; a whoosh when a boost starts; and the tyres squealing while the
// handbrake slides the car. The loops are audio sources on children of the car, so the
// trace and the mixer see them like any other source; the crash and the whoosh are
// one-shots at the point where they happen.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {

class AudioSource;

class CarAudio : public Component {
    STUNT_COMPONENT(CarAudio)
public:
    static void describe(ClassBuilder<CarAudio>& c);

    std::string engineClip = "engine";
    std::string crashClip = "crash";
    std::string boostClip = "boost";
    std::string skidClip = "skid";
    // Revolutions at which the engine loop plays at its lowest and highest pitch.
    float idleRpm = 900;
    float redlineRpm = 6800;
    // How hard a contact is, in m/s: the closing speed along its normal or the speed
    // change its impulse gives the car, whichever is larger. Below the first a contact
    // is a scrape or a landing and makes no crash; from the second on it is at full volume.
    float crashFromSpeed = 2;
    float crashFullSpeed = 12;
    // A crash sounds at most this often (a hit touches in many points at once).
    float crashGapSeconds = 0.25f;
    // A handbrake slide squeals from this speed (km/h), fully from the second.
    float skidFromKmh = 12;
    float skidFullKmh = 60;

    static constexpr float kIdlePitch = 0.55f, kRedlinePitch = 2.1f;

    // The engine loop's pitch at `rpm`: rises steadily from idle to the redline.
    static float enginePitch(float rpm, float idleRpm, float redlineRpm);
    // Its volume: a running engine murmurs, throttle and revolutions make it roar.
    static float engineVolume(float rpmShare, float throttle);
    // The crash's volume for a closing speed, 0 for a scrape.
    float crashVolume(float closingSpeed) const;
    // The tyres' squeal for a speed and a handbrake pull.
    float skidVolume(float speedKmh, float handbrake) const;

    AudioSource* engineSound() const { return engine_.get(); }
    AudioSource* skidSound() const { return skid_.get(); }

    void onCreated() override;
    // A car switched off falls silent: its loops stop (the end of a mission hushes it).
    void onDisabled() override;
    void onFrame() override;
    void onCollisionEnter(const Contact& contact) override;

private:
    AudioSource& makeLoop(const char* name, const std::string& clip);

    Handle<AudioSource> engine_;
    Handle<AudioSource> skid_;
    bool wasBoosting_ = false;
    double lastCrash_ = -1e9;
};

}  // namespace platform
