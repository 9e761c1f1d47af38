#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/audio/music.h"

namespace platform {

namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kRate = kSynthSampleRate;
// Every clip is scaled so its loudest sample sits here, leaving headroom for mixing.
constexpr double kPeak = 0.7;

// A fixed-seed noise source, so the sounds are the same on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

// A one-pole low-pass: takes the hiss off noise so it sounds like air, not static.
struct LowPass {
    double a, y = 0;
    explicit LowPass(double cutoffHz) : a(1 - std::exp(-kTau * cutoffHz / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
    void setCutoff(double hz) { a = 1 - std::exp(-kTau * hz / kRate); }
};

std::size_t samplesFor(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A gentle attack and an exponential fall, ending at zero by `length`.
double pluck(double t, double length, double attack, double decay) {
    if (t < 0 || t >= length) return 0;
    const double rise = t < attack ? t / attack : 1.0;
    const double fade = std::clamp((length - t) / 0.01, 0.0, 1.0);  // no click at the end
    return rise * std::exp(-t / decay) * fade;
}

// A soft tone: a sine with a touch of its octave and twelfth.
double bell(double phase) { return std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase); }

PcmClip finish(std::string name, const std::vector<double>& signal, bool loop) {
    double peak = 0;
    for (double s : signal) peak = std::max(peak, std::abs(s));
    const double gain = peak > 0 ? kPeak / peak : 0;
    PcmClip clip{std::move(name), kSynthSampleRate, loop, {}};
    clip.samples.reserve(signal.size());
    for (double s : signal) clip.samples.push_back(static_cast<std::int16_t>(std::lround(s * gain * 32767)));
    return clip;
}

std::vector<double> click() {
    std::vector<double> s(samplesFor(0.06));
    Noise noise(7);
    LowPass body(3000);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = i / kRate;
        const double tone = std::sin(kTau * 1400 * t) * std::exp(-t / 0.012);
        const double tap = body(noise.next()) * std::exp(-t / 0.003);
        s[i] = (tone + 0.6 * tap) * pluck(t, 0.06, 0.0005, 1e9);
    }
    return s;
}

std::vector<double> refusal() {
    // Two soft buzzes a fourth apart, the second lower: heard as "uh-uh", apart from the
    // click that comes with every press. Odd harmonics make it reedy, not a beep.
    const double length = 0.26, note = 0.11, gap = 0.15;
    std::vector<double> s(samplesFor(length));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = i / kRate;
        double v = 0;
        for (int k = 0; k < 2; ++k) {
            const double start = gap * k, hz = k == 0 ? 330 : 247;
            const double at = t - start;
            const double phase = kTau * hz * at;
            const double reed = std::sin(phase) + 0.3 * std::sin(3 * phase) + 0.12 * std::sin(5 * phase);
            v += reed * pluck(at, k == 0 ? note : length - start, 0.004, 0.09);
        }
        s[i] = v;
    }
    return s;
}

std::vector<double> engine() {
    // 30 cycles of 60 Hz in half a second: the loop joins without a seam. Each cycle is a
    // firing pulse rich in low harmonics; a slow wobble keeps it from sounding like a buzz.
    const double length = 0.5, base = 60;
    std::vector<double> s(samplesFor(length));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = i / kRate;
        const double phase = kTau * base * t;
        double v = 0;
        const double harmonics[] = {1.0, 0.6, 0.45, 0.25, 0.15, 0.08};
        for (std::size_t h = 0; h < std::size(harmonics); ++h) v += harmonics[h] * std::sin((h + 1) * phase + 0.3 * h);
        const double wobble = 1 + 0.15 * std::sin(kTau * 4 * t);  // 2 whole cycles per loop
        s[i] = std::tanh(1.2 * v) * wobble;
    }
    return s;
}

std::vector<double> crash() {
    const double length = 0.9;
    std::vector<double> s(samplesFor(length));
    Noise noise(1234);
    LowPass crunch(2500), rattle(900);
    const double metal[] = {523, 811, 1297, 1733, 2411};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = i / kRate;
        crunch.setCutoff(2500 * std::exp(-t / 0.25) + 200);
        const double n = noise.next();
        const double thump = std::sin(kTau * (90 * t - 40 * t * t)) * std::exp(-t / 0.12);
        const double burst = crunch(n) * std::exp(-t / 0.18);
        double ring = 0;
        for (std::size_t k = 0; k < std::size(metal); ++k)
            ring += std::sin(kTau * metal[k] * t) * std::exp(-t / (0.08 + 0.04 * k));
        // Loose bits settling: bursts of rattle that come less and less often.
        const double bits = rattle(n) * (0.5 + 0.5 * std::sin(kTau * (18 - 10 * t) * t)) * std::exp(-t / 0.35);
        s[i] = (1.2 * thump + 1.0 * burst + 0.25 * ring + 0.5 * bits) * pluck(t, length, 0.002, 1e9);
    }
    return s;
}

std::vector<double> boost() {
    const double length = 0.8;
    std::vector<double> s(samplesFor(length));
    Noise noise(99);
    LowPass air(400);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = i / kRate;
        const double rise = t / length;
        air.setCutoff(400 + 3600 * rise);
        const double freq = 180 + 520 * rise * rise;
        phase += kTau * freq / kRate;
        const double env = std::sin(std::numbers::pi * std::min(1.0, t / length));  // swells and fades
        s[i] = (1.8 * air(noise.next()) + 0.5 * std::sin(phase) + 0.2 * std::sin(2 * phase)) * env * env;
    }
    return s;
}

std::vector<double> confetti() {
    const double length = 1.2;
    std::vector<double> s(samplesFor(length));
    const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    Noise noise(4242);
    LowPass hiss(6000);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = i / kRate;
        double v = 0;
        for (std::size_t k = 0; k < std::size(notes); ++k) {
            const double start = 0.12 * k;
            const double held = length - start;
            v += bell(kTau * noteHz(notes[k]) * (t - start)) * pluck(t - start, held, 0.004, 0.25 + 0.1 * k);
        }
        // Sparkles: short bright pops that thin out.
        const double n = hiss(noise.next());
        const double sparkle = std::pow(std::max(0.0, std::sin(kTau * 23 * t)), 16) * n * std::exp(-t / 0.5);
        s[i] = 0.5 * v + 1.5 * sparkle;
    }
    return s;
}

std::vector<double> skid() {
    // A tyre squeal: a wavering whine over rough hiss. 550 cycles of 1100 Hz and four of
    // its 8 Hz waver fit in half a second; the hiss is blended with its own continuation
    // so the loop joins without a seam.
    const double length = 0.5;
    const std::size_t n = samplesFor(length);
    std::vector<double> hiss(2 * n);
    Noise noise(777);
    LowPass rough(2200);
    for (double& h : hiss) h = rough(noise.next());
    std::vector<double> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double whine = std::sin(kTau * 1100 * t + 6 * std::sin(kTau * 8 * t));
        const double w = static_cast<double>(i) / n;
        const double air = hiss[i] * w + hiss[i + n] * (1 - w);
        s[i] = 0.6 * whine + 2.0 * air;
    }
    return s;
}

struct Recipe {
    const char* name;
    bool loop;
    std::vector<double> (*make)();
    bool music = false;
};

const Recipe kRecipes[] = {{"click", false, click},
                           {"refusal", false, refusal},
                           {"engine", true, engine},
                           {"crash", false, crash},
                           {"boost", false, boost},
                           {"confetti", false, confetti},
                           {"skid", true, skid},
                           {"menu_music", true, music::menuPiece, true},
                           {"drive_music", true, music::drivePiece, true},
                           {"complete_stinger", false, music::completeStinger},
                           {"fail_stinger", false, music::failStinger}};

}  // namespace

const std::vector<std::string>& synthClipNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Recipe& r : kRecipes) n.emplace_back(r.name);
        return n;
    }();
    return names;
}

std::optional<PcmClip> synthesizeClip(std::string_view name) {
    for (const Recipe& r : kRecipes)
        if (name == r.name) return finish(r.name, r.make(), r.loop);
    return std::nullopt;
}

bool isMusicClip(std::string_view name) {
    for (const Recipe& r : kRecipes)
        if (name == r.name) return r.music;
    return false;
}

}  // namespace platform
