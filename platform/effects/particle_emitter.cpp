/*
 * Spawns, moves and retires the particles of one effect, and draws nothing itself. Enabling the
 * object can start play, which emits the burst at once; each frame then ages and moves the live
 * particles, removes the expired ones and emits what the rate calls for. The variation comes from
 * a small seeded generator, so the order of the random01 calls is part of the result. Stopping
 * ends emission only, while disabling also clears the live particles.
 */
#include "platform/effects/particle_emitter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace platform {

void ParticleEmitter::describe(ClassBuilder<ParticleEmitter>& c) {
    c.field("playOnEnable", &ParticleEmitter::playOnEnable)
        .field("rate", &ParticleEmitter::rate)
        .field("burst", &ParticleEmitter::burst)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("lifetimeSpread", &ParticleEmitter::lifetimeSpread)
        .field("speed", &ParticleEmitter::speed)
        .field("speedSpread", &ParticleEmitter::speedSpread)
        .field("spreadAngle", &ParticleEmitter::spreadAngle)
        .field("gravity", &ParticleEmitter::gravity)
        .field("drag", &ParticleEmitter::drag)
        .field("startColor", &ParticleEmitter::startColor)
        .field("endColor", &ParticleEmitter::endColor)
        .field("palette", &ParticleEmitter::palette)
        .field("startSize", &ParticleEmitter::startSize)
        .field("endSize", &ParticleEmitter::endSize)
        .field("additive", &ParticleEmitter::additive)
        .field("soft", &ParticleEmitter::soft)
        .field("worldSpace", &ParticleEmitter::worldSpace)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .field("seed", &ParticleEmitter::seed)
        .check([](const ParticleEmitter& e) -> std::string {
            // Each of these feeds a loop of the frame or the number of particles drawn.
            if (!(e.rate >= 0 && e.rate <= kMostPerSecond))
                return fmt::format("a rate from 0 to {} particles a second", kMostPerSecond);
            if (e.burst < 0 || e.burst > kMostParticles) return fmt::format("a burst from 0 to {}", kMostParticles);
            if (e.maxParticles < 0 || e.maxParticles > kMostParticles)
                return fmt::format("a maxParticles from 0 to {}", kMostParticles);
            // The range is tested as a negated condition so that NaN, which fails every
            // comparison, gets the message as well.
            if (!(e.lifetime > 0 && e.lifetime <= 600)) return "a lifetime above 0, up to 600 seconds";
            if (!(e.drag >= 0)) return "a drag that is not negative";
            return "";
        });
}

float ParticleEmitter::random01() {
    // xorshift32: a fixed sequence per emitter, so runs repeat.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The low 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void ParticleEmitter::play() {
    // A zero state would stay zero under xorshift, so seed 0 becomes 1. Calling play again while
    // playing keeps the sequence going instead of restarting it, but still repeats the burst.
    if (!playing_) state_ = seed ? static_cast<std::uint32_t>(seed) : 1u;
    playing_ = true;
    pending_ = 0;
    for (int i = 0; i < burst; ++i) emit();
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::onEnabled() {
    if (playOnEnable) play();
}

void ParticleEmitter::onDisabled() {
    // An effect switched off vanishes with its object, as the boost flame must.
    playing_ = false;
    particles_.clear();
}

void ParticleEmitter::onFrame() { simulate(engine().clock().deltaTime()); }

Mat4 ParticleEmitter::simulationToWorld() const { return worldSpace ? Mat4(1.0f) : transform().worldMatrix(); }

void ParticleEmitter::emit() {
    // Checked before any random draw, so a refused particle does not advance the sequence. A burst
    // larger than the room left is cut short here.
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    Particle p;
    // The square root spreads directions about evenly over the cone instead of crowding its axis:
    // with 15 degrees, a draw of 0.25 gives 7.5 degrees.
    const float cone = glm::radians(spreadAngle) * std::sqrt(random01());
    const float around = 2 * std::numbers::pi_v<float> * random01();
    const Vec3 local(std::sin(cone) * std::cos(around), std::sin(cone) * std::sin(around), std::cos(cone));
    const float v = speed * (1 + speedSpread * (2 * random01() - 1));
    if (worldSpace) {
        p.position = transform().position();
        p.velocity = transform().rotation() * local * v;
    } else {
        // The position stays at the object's origin and the velocity in its axes;
        // simulationToWorld supplies the pose that places them.
        p.velocity = local * v;
    }
    // The floor keeps the division by lifetime in simulate valid even when a spread of 1 or more
    // would give zero or less. With 0.6 and 0.2 the range is 0.48 to 0.72 seconds.
    p.lifetime = std::max(0.01f, lifetime * (1 + lifetimeSpread * (2 * random01() - 1)));
    p.spin = (2 * random01() - 1) * 8;
    p.color = palette.empty()
                  ? startColor
                  : palette[static_cast<std::size_t>(random01() * static_cast<float>(palette.size())) % palette.size()];
    p.size = startSize;
    particles_.push_back(p);
}

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        // The factor stops at 0 so that strong drag in a long step halts a particle rather than
        // reversing it: drag 20 over 0.1 s would otherwise give -1.
        if (drag > 0) p.velocity *= std::max(0.0f, 1 - drag * dt);
        p.position += p.velocity * dt;
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.size = startSize + (endSize - startSize) * t;
        if (palette.empty()) {
            p.color = {startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
                       startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t};
        } else {
            // Confetti keeps its colour and fades out over the last quarter.
            p.color.a = std::clamp((1 - t) * 4, 0.0f, 1.0f);
        }
    }
    // Expired particles go before emission, so their places count as room in this same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    // Particles due beyond the room left are dropped, so a frame's work stays bounded
    // whatever the rate.
    pending_ += std::max(0.0f, rate) * dt;
    // Only whole particles are emitted and the fraction carries over: rate 40 at 60 frames a
    // second adds about 0.67 a frame, giving none in the first frame and one in the second.
    const float due = std::floor(pending_);
    pending_ -= due;
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    // Compared as floats, so due is converted to int only once it is known to be below room.
    const int count = due < static_cast<float>(room) ? static_cast<int>(due) : room;
    for (int i = 0; i < count; ++i) emit();
}

}  // namespace platform
