/*
 * Drives a car's sounds from its state. Two looping sources are made once on child objects and
 * held through handles; the frame update then starts, stops and retunes them from the controller's
 * revolutions, throttle, speed and handbrake. One-shots go through the SoundPlayer service
 * instead: the boost on the frame it begins, the crash from the collision callback.
 */
#include "platform/vehicle/car_audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sound_player.h"
#include "platform/core/contact.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"

namespace platform {

void CarAudio::describe(ClassBuilder<CarAudio>& c) {
    c.field("engineClip", &CarAudio::engineClip)
        .field("crashClip", &CarAudio::crashClip)
        .field("boostClip", &CarAudio::boostClip)
        .field("skidClip", &CarAudio::skidClip)
        .field("idleRpm", &CarAudio::idleRpm)
        .field("redlineRpm", &CarAudio::redlineRpm)
        .field("crashFromSpeed", &CarAudio::crashFromSpeed)
        .field("crashFullSpeed", &CarAudio::crashFullSpeed)
        .field("crashGapSeconds", &CarAudio::crashGapSeconds)
        .field("skidFromKmh", &CarAudio::skidFromKmh)
        .field("skidFullKmh", &CarAudio::skidFullKmh);
}

namespace {
// Linear position of the value in the range, clamped to 0..1. If full is not above from, the range
// becomes a step at from, which also avoids a division by zero.
float share(float value, float from, float full) {
    return full > from ? std::clamp((value - from) / (full - from), 0.0f, 1.0f) : (value >= from ? 1.0f : 0.0f);
}
}  // namespace

// With the default 900 and 6800, 3850 rpm is half way and gives 0.55 + 1.55 * 0.5 = 1.325.
float CarAudio::enginePitch(float rpm, float idle, float redline) {
    return kIdlePitch + (kRedlinePitch - kIdlePitch) * share(rpm, idle, redline);
}

float CarAudio::engineVolume(float rpmShare, float throttle) {
    return std::clamp(0.3f + 0.2f * rpmShare + 0.5f * std::clamp(throttle, 0.0f, 1.0f), 0.0f, 1.0f);
}

// The volume jumps from 0 to 0.25 at the threshold, so the softest crash is still audible. With
// the defaults, 7 m/s gives 0.25 + 0.75 * 0.5 = 0.625.
float CarAudio::crashVolume(float closingSpeed) const {
    if (closingSpeed < crashFromSpeed) return 0;
    return 0.25f + 0.75f * share(closingSpeed, crashFromSpeed, crashFullSpeed);
}

// A product, so either no handbrake or too little speed silences it: 36 km/h with the handbrake
// half pulled gives 0.5 * 0.5 = 0.25 by default.
float CarAudio::skidVolume(float speedKmh, float handbrake) const {
    return share(speedKmh, skidFromKmh, skidFullKmh) * std::clamp(handbrake, 0.0f, 1.0f);
}

// Only sets the source up; onFrame decides when it plays.
AudioSource& CarAudio::makeLoop(const char* name, const std::string& clip) {
    SceneObject& o = engine().createObject(name, &object());
    auto& source = o.addComponent<AudioSource>();
    source.clip = clip;
    source.loop = true;
    source.spatial = true;
    return source;
}

void CarAudio::onCreated() {
    engine_ = makeLoop("EngineSound", engineClip).handleAs<AudioSource>();
    skid_ = makeLoop("SkidSound", skidClip).handleAs<AudioSource>();
}

void CarAudio::onDisabled() {
    if (AudioSource* e = engine_.get()) e->stop();
    if (AudioSource* s = skid_.get()) s->stop();
}

void CarAudio::onFrame() {
    auto* car = getComponent<VehicleController>();
    if (!car) return;
    const float speed = car->speed();
    if (AudioSource* e = engine_.get()) {
        const bool running = car->engineRunning() || car->engineStarting();
        if (running) {
            // While the engine is still starting, the idle value stands in for the revolutions, so
            // the loop begins at its lowest pitch.
            const float rpm = car->engineRunning() ? car->engineRpm() : idleRpm;
            e->pitch = enginePitch(rpm, idleRpm, redlineRpm);
            e->volume = engineVolume(share(rpm, idleRpm, redlineRpm), car->inputs.throttle);
            if (!e->isPlaying())
                e->play();
            else
                e->setPitch(e->pitch);
        } else if (e->isPlaying()) {
            e->stop();
        }
    }
    if (AudioSource* s = skid_.get()) {
        // In steps of a twentieth, so the squeal's changes stay few.
        const float volume = std::round(skidVolume(speed, car->inputs.handbrake) * 20) / 20;
        // Rounding leaves 0 or at least 0.05, so this limit only tells silence from the first
        // step.
        if (volume > 0.02f) {
            if (!s->isPlaying()) {
                s->volume = volume;
                s->play();
            } else {
                s->setVolume(volume);
            }
        } else if (s->isPlaying()) {
            s->stop();
        }
    }
    const bool boosting = car->boosting();
    // Plays on the change from not boosting to boosting; a boost held over many frames sounds
    // once.
    if (boosting && !wasBoosting_)
        engine().services().get<platform::SoundPlayer>().playClipAtPoint(boostClip, transform().position(), 1.0f);
    wasBoosting_ = boosting;
}

void CarAudio::onCollisionEnter(const Contact& contact) {
    // Contacts are read after the physics step has pushed the bodies apart, so the
    // speed change the hit gave the car (its impulse over the car's mass) tells how hard
    // it was better than what is left of the closing speed.
    const auto* body = getComponent<RigidBody>();
    // Without a body or a positive mass, 1000 keeps the division valid: an impulse of 8000 then
    // counts as 8 m/s.
    const float mass = body && body->mass > 0 ? body->mass : 1000.0f;
    const float closing =
        std::max(std::abs(glm::dot(contact.relativeVelocity, contact.normal)), std::abs(contact.impulse) / mass);
    const float volume = crashVolume(closing);
    if (volume <= 0) return;
    const double now = engine().clock().time();
    // Scrapes have already returned, so they do not start the gap and cannot mute a real crash
    // that follows.
    if (now - lastCrash_ < crashGapSeconds) return;
    lastCrash_ = now;
    engine().services().get<platform::SoundPlayer>().playClipAtPoint(crashClip, contact.point, volume);
}

}  // namespace platform
