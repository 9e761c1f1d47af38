#pragma once
// A particle effect: the boost flame behind the car, confetti at the finish. It starts
// playing whenever its object becomes active, and simulates in the frame whether or
// not anything draws it, so headless runs behave the same.
#include <cstdint>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

struct Particle {
    Vec3 position{0, 0, 0};  // world space
    Vec3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float size = 0.2f;
    float spin = 0;
    Color color;
};

class ParticleEmitter : public Component {
    STUNT_COMPONENT(ParticleEmitter)
public:
    static void describe(ClassBuilder<ParticleEmitter>& c);
    static constexpr float kMostPerSecond = 10000;
    static constexpr int kMostParticles = 100000;

    bool playOnEnable = true;
    // Particles per second while playing, and a burst when play starts.
    float rate = 40;
    int burst = 0;
    float lifetime = 0.6f;
    float lifetimeSpread = 0.2f;  // fraction of `lifetime` each particle varies by
    // Along the object's forward axis, spread inside a cone of `spreadAngle` degrees.
    float speed = 4;
    float speedSpread = 0.3f;
    float spreadAngle = 15;
    Vec3 gravity{0, 0, 0};
    float drag = 0;
    Color startColor{1.0f, 0.85f, 0.3f, 1};
    Color endColor{1.0f, 0.2f, 0.05f, 0};
    // Several colours to pick from instead (confetti); empty uses start/end.
    std::vector<Color> palette;
    float startSize = 0.35f;
    float endSize = 0.1f;
    // Additive glow (flames) or plain alpha (confetti, smoke).
    bool additive = true;
    // Soft round puffs, or hard spinning squares.
    bool soft = true;
    // Emitted particles stay in the world as the object moves (a trail).
    bool worldSpace = true;
    int maxParticles = 400;
    int seed = 1;

    void play();
    void stop();
    bool playing() const { return playing_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // The object's pose when particles stay with it (not world space).
    Mat4 simulationToWorld() const;

    void onEnabled() override;
    void onDisabled() override;
    void onFrame() override;

    // Steps the simulation; onFrame calls it with the scaled frame delta.
    void simulate(float dt);

private:
    float random01();
    void emit();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float pending_ = 0;
    std::uint32_t state_ = 1;
};

}  // namespace platform
