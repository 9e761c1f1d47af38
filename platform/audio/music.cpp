#include "platform/audio/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

#include "platform/audio/synth.h"

namespace platform::music {

namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kRate = kSynthSampleRate;

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The factor that shrinks a level to 1/e in `seconds`, applied once a sample.
double fallPerSample(double seconds) { return std::exp(-1.0 / (seconds * kRate)); }

// A fixed-seed noise source, so every drum hit sounds the same on every run.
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

struct LowPass {
    double a, y = 0;
    explicit LowPass(double hz) : a(1 - std::exp(-kTau * hz / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

// One cycle of a tone made of harmonics, read between its points: a table costs a
// lookup a sample where sines cost one call per harmonic, and the pieces are long.
class Wave {
public:
    static constexpr std::size_t kSize = 2048;
    Wave(std::initializer_list<double> harmonics) {
        double peak = 0;
        for (std::size_t i = 0; i < kSize; ++i) {
            double v = 0;
            int h = 1;
            for (double a : harmonics) v += a * std::sin(kTau * h++ * static_cast<double>(i) / kSize);
            table_[i] = v;
            peak = std::max(peak, std::abs(v));
        }
        for (double& v : table_) v /= peak;
        table_[kSize] = table_[0];
    }
    // A phase is a fraction of the cycle in 32 bits, so it wraps round by itself: the
    // top 11 bits pick the point, the rest lie between it and the next.
    using Phase = std::uint32_t;
    static Phase step(double cycles) { return static_cast<Phase>(static_cast<std::int64_t>(cycles * 4294967296.0)); }
    double at(Phase phase) const {
        const Phase i = phase >> 21;
        return table_[i] + static_cast<double>(phase & 0x1FFFFF) * (1.0 / (1 << 21)) * (table_[i + 1] - table_[i]);
    }

private:
    std::array<double, kSize + 1> table_{};
};

const Wave& sine() {
    static const Wave w{1.0};
    return w;
}

// How a tone sounds: its wave, its envelope (a rise, a fall to the level it holds, and
// a release once let go), its loudness, a second voice a few cents apart for width, a
// vibrato that comes in on held notes, and how much of it goes to the echo.
struct Instrument {
    const Wave& wave;
    double attack, decay, sustain, release;
    double gain;
    double detuneCents = 0;
    double vibrato = 0;
    double echo = 0;
};

// A chord: its root and whether its third is minor and it carries a seventh.
struct Chord {
    int root;
    bool minor = false;
    bool seventh = false;

    int count() const { return seventh ? 4 : 3; }
    int step(int k) const { return std::array<int, 4>{0, minor ? 3 : 4, 7, 10}[static_cast<std::size_t>(k)]; }
    // The k-th note of the chord voiced near `centre`: each pitch class in the octave from
    // half an octave below it, lowest first, so the chords move by small steps.
    int voiced(int k, int centre) const {
        std::array<int, 4> notes{};
        const int from = centre - 6;
        for (int i = 0; i < count(); ++i) {
            const int pitchClass = (root + step(i)) % 12;
            notes[static_cast<std::size_t>(i)] = from + ((pitchClass - from) % 12 + 12) % 12;
        }
        std::sort(notes.begin(), notes.begin() + count());
        return notes[static_cast<std::size_t>(k % count())] + 12 * (k / count());
    }
    // The root, or the fifth, in the octave from `low` up.
    int bass(int low, bool fifth = false) const {
        const int pitchClass = (root + (fifth ? 7 : 0)) % 12;
        return low + ((pitchClass - low) % 12 + 12) % 12;
    }
};

// A melody's note: when in beats from the start of its phrase, how long, which key.
struct Tune {
    double at, beats;
    int midi;
};

// The bars of a piece, laid into one buffer per bus. A piece wraps round: what rings
// past its end is added at its start, so the loop joins without a seam. A stinger is cut
// at its end instead.
class Track {
public:
    Track(double bpm, double beats, bool loop)
        : samplesPerBeat_(kRate * 60 / bpm),
          loop_(loop),
          dry_(static_cast<std::size_t>(std::lround(beats * samplesPerBeat_))),
          wet_(dry_.size()) {}

    double secondsOf(double beats) const { return beats * samplesPerBeat_ / kRate; }

    void note(const Instrument& in, double beat, double beats, int midi, double velocity, double glide = 0) {
        const bool wide = in.detuneCents > 0, vibrato = in.vibrato > 0;
        if (wide && vibrato)
            voice<true, true>(in, beat, beats, midi, velocity, glide);
        else if (wide)
            voice<true, false>(in, beat, beats, midi, velocity, glide);
        else if (vibrato)
            voice<false, true>(in, beat, beats, midi, velocity, glide);
        else
            voice<false, false>(in, beat, beats, midi, velocity, glide);
    }

    void chord(const Instrument& in, double beat, double beats, const Chord& c, int centre, double velocity) {
        for (int k = 0; k < c.count(); ++k) note(in, beat, beats, c.voiced(k, centre), velocity);
    }

    // A drum's body: a tone falling from `fromHz` to `toHz`, and a burst of noise through
    // a band, each with its own fall.
    void drum(double beat, double velocity, double fromHz, double toHz, double toneFall, double toneGain,
              double noiseLowHz, double noiseHighHz, double noiseFall, double noiseGain, double length) {
        const auto n = static_cast<std::size_t>(length * kRate);
        const auto start = at(beat);
        Noise noise(++hits_ * 2654435761u);
        LowPass low(noiseHighHz), below(noiseLowHz);
        const double sweep = fallPerSample(0.03), tone = fallPerSample(toneFall), hiss = fallPerSample(noiseFall);
        Wave::Phase phase = 0;
        double glide = 1, toneLevel = 1, noiseLevel = 1;
        for (std::size_t i = 0; i < n; ++i) {
            phase += Wave::step((toHz + (fromHz - toHz) * glide) / kRate);
            glide *= sweep;
            const double band = low(noise.next()) - below(low.y);
            double v = toneGain * toneLevel * sine().at(phase) + noiseGain * noiseLevel * band;
            toneLevel *= tone;
            noiseLevel *= hiss;
            if (i < 40) v *= static_cast<double>(i) / 40;  // a softened strike
            if (n - i < 400) v *= static_cast<double>(n - i) / 400;
            mix(start + i, velocity * v, 0);
        }
    }

    void kick(double beat, double velocity) { drum(beat, velocity, 130, 45, 0.16, 1.0, 20, 3000, 0.004, 0.4, 0.4); }
    void softKick(double beat, double velocity) { drum(beat, velocity, 95, 48, 0.12, 0.8, 20, 1500, 0.003, 0.2, 0.35); }
    void snare(double beat, double velocity) { drum(beat, velocity, 210, 180, 0.05, 0.35, 900, 9000, 0.09, 0.9, 0.3); }
    void clap(double beat, double velocity) { drum(beat, velocity, 400, 400, 0.01, 0.0, 700, 4000, 0.07, 0.8, 0.25); }
    void hat(double beat, double velocity, bool open = false) {
        drum(beat, velocity, 1, 1, 0.01, 0.0, 6000, 16000, open ? 0.22 : 0.03, 0.55, open ? 0.8 : 0.12);
    }
    void cymbal(double beat, double velocity) { drum(beat, velocity, 1, 1, 0.01, 0.0, 4500, 15000, 0.7, 0.35, 2.4); }

    // Noise rising through the band over `beats`, cut as the next bar lands.
    void riser(double beat, double beats, double velocity) {
        const auto n = static_cast<std::size_t>(secondsOf(beats) * kRate);
        const auto start = at(beat);
        Noise noise(++hits_ * 2654435761u);
        LowPass low(300);
        for (std::size_t i = 0; i < n; ++i) {
            const double share = static_cast<double>(i) / static_cast<double>(n);
            low.a = 1 - std::exp(-kTau * (300 + 7000 * share * share) / kRate);
            const double v = low(noise.next()) * share * share * (n - i < 200 ? (n - i) / 200.0 : 1.0);
            mix(start + i, velocity * 0.6 * v, 0.5);
        }
    }

    void melody(const Instrument& in, double beat, std::initializer_list<Tune> tunes, double velocity,
                int transpose = 0) {
        for (const Tune& t : tunes) note(in, beat + t.at, t.beats, t.midi + transpose, velocity);
    }

    // The buses mixed: the echo bus comes back a dotted eighth later, four times, each
    // softer. A stinger fades over its last 0.4 s, so what still rings is not cut off.
    std::vector<double> take() {
        const auto delay = static_cast<std::size_t>(std::lround(0.75 * samplesPerBeat_));
        const std::size_t n = dry_.size();
        std::vector<double> out = dry_;
        double level = 0.45;
        for (std::size_t tap = 1; tap <= 4; ++tap, level *= 0.4)
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t shift = tap * delay;
                if (shift <= i)
                    out[i] += level * wet_[i - shift];
                else if (loop_)
                    out[i] += level * wet_[(i + n - shift % n) % n];
            }
        if (!loop_) {
            const std::size_t fade = std::min(n, static_cast<std::size_t>(0.4 * kRate));
            for (std::size_t i = n - fade; i < n; ++i) out[i] *= static_cast<double>(n - 1 - i) / fade;
        }
        return out;
    }

private:
    // One note into the scratch buffer, then onto the buses. The pieces hold tens of
    // millions of note samples, so the choices a note makes once stay out of its loop.
    template <bool kWide, bool kVibrato>
    void voice(const Instrument& in, double beat, double beats, int midi, double velocity, double glide) {
        const double held = secondsOf(beats);
        const auto heldSamples = static_cast<std::size_t>(held * kRate);
        const auto n = static_cast<std::size_t>((held + 3 * in.release) * kRate);
        const auto fadeFrom = static_cast<std::size_t>((held + 2 * in.release) * kRate);
        const double spread = std::pow(2.0, in.detuneCents / 1200);
        const double step = noteHz(midi) / kRate;
        const double attackStep = 1 / std::max(1.0, in.attack * kRate);
        const double decay = fallPerSample(in.decay), release = fallPerSample(in.release);
        const double bendStep = std::pow(2.0, glide / 12 / std::max(1.0, held * kRate));
        const double gain = in.gain * velocity / (kWide ? 2 : 1);
        const auto vibratoFrom = static_cast<std::size_t>(0.25 * kRate);
        const double vibratoRise = 1 / (0.3 * kRate);
        const Wave::Phase lfoStep = Wave::step(5.5 / kRate);
        const Wave& wave = in.wave;
        const Wave& lfoWave = sine();
        scratch_.resize(n);
        const Wave::Phase upStep = Wave::step(step * spread), downStep = Wave::step(step / spread);
        Wave::Phase up = 0, down = Wave::step(0.37), lfo = 0;
        double rise = 0, fall = 1, bend = 1, depth = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double env = rise * (in.sustain + (1 - in.sustain) * fall);
            if (rise < 1)
                rise = std::min(1.0, rise + attackStep);
            else
                fall *= decay;
            double v;
            if (kVibrato || glide != 0) {
                // The pitch moves: the steps are worked out afresh each sample.
                double pitch = bend;
                if (i < heldSamples) bend *= bendStep;
                if constexpr (kVibrato) {
                    if (i > vibratoFrom) {
                        lfo += lfoStep;
                        depth = std::min(1.0, depth + vibratoRise);
                        pitch *= 1 + in.vibrato * depth * lfoWave.at(lfo);
                    }
                }
                up += Wave::step(step * pitch * spread);
                v = wave.at(up);
                if constexpr (kWide) {
                    down += Wave::step(step * pitch / spread);
                    v += wave.at(down);
                }
            } else {
                up += upStep;
                v = wave.at(up);
                if constexpr (kWide) {
                    down += downStep;
                    v += wave.at(down);
                }
            }
            scratch_[i] = gain * env * v;
        }
        // Let go: the level falls by `release`, and its last stretch goes straight to zero,
        // so the note ends without a click.
        double after = 1;
        for (std::size_t i = heldSamples; i < n; ++i) {
            after *= release;
            scratch_[i] *= after;
        }
        for (std::size_t i = fadeFrom; i < n; ++i)
            scratch_[i] *= static_cast<double>(n - i) / static_cast<double>(n - fadeFrom);
        mixIn(at(beat), in.echo);
    }

    // The scratch buffer onto the buses from `start`, wrapping round a loop.
    void mixIn(std::size_t start, double echo) {
        const std::size_t size = dry_.size();
        std::size_t from = 0;
        while (from < scratch_.size()) {
            if (start >= size && !loop_) return;
            start %= size;
            const std::size_t count = std::min(scratch_.size() - from, size - start);
            double* dry = dry_.data() + start;
            const double* v = scratch_.data() + from;
            for (std::size_t i = 0; i < count; ++i) dry[i] += v[i];
            if (echo > 0) {
                double* wet = wet_.data() + start;
                for (std::size_t i = 0; i < count; ++i) wet[i] += v[i] * echo;
            }
            from += count;
            start += count;
        }
    }

    std::size_t at(double beat) const { return static_cast<std::size_t>(std::lround(beat * samplesPerBeat_)); }

    void mix(std::size_t i, double v, double echo) {
        if (i >= dry_.size()) {
            if (!loop_) return;
            i %= dry_.size();
        }
        dry_[i] += v;
        wet_[i] += v * echo;
    }

    double samplesPerBeat_;
    bool loop_;
    std::vector<double> dry_, wet_, scratch_;
    std::uint32_t hits_ = 0;
};

// --- the instruments ---

const Wave& softWave() {
    static const Wave w{1.0, 0.45, 0.25, 0.12, 0.08, 0.04};
    return w;
}
const Wave& roundWave() {
    static const Wave w{1.0, 0.35, 0.12, 0.05};
    return w;
}
const Wave& buzzWave() {
    static const Wave w{1.0, 0.7, 0.5, 0.38, 0.3, 0.22, 0.16, 0.1};
    return w;
}
const Wave& bellWave() {
    static const Wave w{1.0, 0.3, 0.12, 0.0, 0.06, 0.0, 0.03};
    return w;
}
const Wave& hollowWave() {
    static const Wave w{1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.12, 0.0, 0.08};
    return w;
}
const Wave& pluckWave() {
    static const Wave w{1.0, 0.5, 0.3, 0.18, 0.1, 0.05};
    return w;
}

const Instrument kPad{softWave(), 0.45, 1.5, 0.7, 0.6, 0.09, 5};
const Instrument kRoundBass{roundWave(), 0.008, 0.35, 0.45, 0.08, 0.42};
const Instrument kBell{bellWave(), 0.004, 0.45, 0.25, 0.3, 0.26, 0, 0, 0.35};
const Instrument kPluck{pluckWave(), 0.003, 0.16, 0.0, 0.08, 0.16, 0, 0, 0.45};
const Instrument kWarmPad{softWave(), 0.8, 2.5, 0.8, 0.9, 0.08, 7};
const Instrument kDriveBass{buzzWave(), 0.004, 0.12, 0.35, 0.04, 0.34};
const Instrument kLead{hollowWave(), 0.01, 0.4, 0.6, 0.08, 0.2, 3, 0.004, 0.25};
const Instrument kArp{pluckWave(), 0.002, 0.09, 0.0, 0.05, 0.12, 0, 0, 0.4};
const Instrument kHorn{roundWave(), 0.03, 0.3, 0.75, 0.08, 0.35, 4, 0.006, 0.2};

// --- the menu's piece: D major, 104 beats a minute, 36 bars ---

enum class MenuPart { Intro, Tune, Answer, Turn, Home };

MenuPart menuPart(int bar) {
    if (bar < 4) return MenuPart::Intro;
    if (bar < 12) return MenuPart::Tune;
    if (bar < 20) return MenuPart::Answer;
    if (bar < 28) return MenuPart::Turn;
    return MenuPart::Home;
}

// The bells' tune: a phrase and its answer over the home chords.
void menuTune(Track& t, double beat, double velocity, int transpose) {
    t.melody(kBell, beat,
             {{0, 1, 69},
              {1, 1, 74},
              {2, 1.5, 78},
              {3.5, 0.5, 76},  // D
              {4, 1.5, 74},
              {5.5, 0.5, 71},
              {6, 1, 74},
              {7, 1, 78},  // Bm
              {8, 1.5, 79},
              {9.5, 0.5, 78},
              {10, 1, 76},
              {11, 1, 74},  // G
              {12, 3, 76},
              {15, 1, 73}},  // A
             velocity, transpose);
}

void menuAnswer(Track& t, double beat, double velocity, int transpose) {
    t.melody(kBell, beat,
             {{0, 1, 74},
              {1, 1, 78},
              {2, 1.5, 81},
              {3.5, 0.5, 79},  // D
              {4, 1, 78},
              {5, 1, 74},
              {6, 2, 71},  // Bm
              {8, 1, 79},
              {9, 0.5, 78},
              {9.5, 0.5, 76},
              {10, 1, 79},
              {11, 1, 83},  // Em / G
              {12, 1.5, 81},
              {13.5, 0.5, 79},
              {14, 1, 76},
              {15, 1, 73}},  // A
             velocity, transpose);
}

void menuLift(Track& t, double beat) {
    t.melody(kBell, beat, {{0, 0.5, 71},  {0.5, 0.5, 74},  {1, 2, 79},  {3, 0.5, 78},  {3.5, 0.5, 79},   // G
                           {4, 2, 81},    {6, 1, 76},      {7, 1, 73},                                   // A
                           {8, 1, 73},    {9, 1, 78},      {10, 1, 81}, {11, 1, 78},                     // F#m
                           {12, 3, 74},   {15, 1, 71},                                                   // Bm
                           {16, 0.5, 74}, {16.5, 0.5, 76}, {17, 1, 79}, {18, 1.5, 83}, {19.5, 0.5, 81},  // G
                           {20, 1, 79},   {21, 1, 78},     {22, 1, 76}, {23, 1, 73},                     // A
                           {24, 2, 74},   {26, 1, 78},     {27, 1, 81},                                  // D
                           {28, 4, 86}},                                                                 // D
             0.9);
}

// The turn: long notes on a 3-3-2 beat, up a minor third in F major, and an A chord
// that leads home.
void menuTurnTune(Track& t, double beat) {
    t.melody(kBell, beat, {{0, 1.5, 81},  {1.5, 1.5, 79},  {3, 1, 77},    // F
                           {4, 1.5, 74},  {5.5, 1.5, 77},  {7, 1, 81},    // Dm
                           {8, 1.5, 82},  {9.5, 1.5, 81},  {11, 1, 77},   // Bb
                           {12, 3, 79},   {15, 1, 76},                    // C
                           {16, 1.5, 74}, {17.5, 1.5, 79}, {19, 1, 82},   // Gm
                           {20, 1.5, 81}, {21.5, 1.5, 77}, {23, 1, 74},   // Bb
                           {24, 1.5, 76}, {25.5, 1.5, 79}, {27, 1, 84},   // C
                           {28, 1.5, 85}, {29.5, 1.5, 81}, {31, 1, 76}},  // A7
             0.85);
}

void menuBar(Track& t, int bar, const Chord& c) {
    const double b = bar * 4.0;
    const MenuPart part = menuPart(bar);
    const bool last = bar == 35;
    const double padLevel = part == MenuPart::Intro ? 0.45 + 0.08 * bar : (part == MenuPart::Turn ? 0.8 : 0.65);
    t.chord(kPad, b, 4, c, 64, last ? 0.5 : padLevel);
    const int root = c.bass(38), fifth = c.bass(38, true);
    switch (part) {
        case MenuPart::Intro:
            if (bar >= 2) t.note(kRoundBass, b, 4, root, 0.5);
            if (bar >= 2)
                for (int k = 0; k < 8; ++k) t.note(kPluck, b + 0.5 * k, 0.5, c.voiced(k, 69), 0.3 + 0.05 * bar);
            if (bar == 3)
                for (int k = 0; k < 8; ++k) t.hat(b + 0.5 * k, 0.1 + 0.03 * k);
            break;
        case MenuPart::Tune:
            t.note(kRoundBass, b, 2, root, 0.8);
            t.note(kRoundBass, b + 2, 2, fifth, 0.7);
            t.softKick(b, 0.7);
            t.softKick(b + 2, 0.6);
            for (int k = 0; k < 8; ++k) t.hat(b + 0.5 * k, k % 2 ? 0.22 : 0.12);
            break;
        case MenuPart::Answer:
            t.note(kRoundBass, b, 1.5, root, 0.8);
            t.note(kRoundBass, b + 1.5, 0.5, root, 0.6);
            t.note(kRoundBass, b + 2, 1, fifth, 0.7);
            t.note(kRoundBass, b + 3, 1, root + 12, 0.6);
            for (int k = 0; k < 8; ++k) {
                static constexpr int kUpDown[8] = {0, 1, 2, 3, 2, 1, 0, 1};
                t.note(kPluck, b + 0.5 * k, 0.5, c.voiced(kUpDown[k], 69), k % 2 ? 0.3 : 0.42);
                t.hat(b + 0.5 * k, k % 2 ? 0.25 : 0.14);
            }
            t.softKick(b, 0.75);
            t.softKick(b + 2, 0.65);
            t.softKick(b + 2.5, 0.35);
            t.clap(b + 1, 0.45);
            t.clap(b + 3, 0.5);
            if (bar == 19)
                for (int k = 0; k < 4; ++k) t.clap(b + 3 + 0.25 * k, 0.2 + 0.08 * k);
            break;
        case MenuPart::Turn: {
            // 3 + 3 + 2 eighths: the beat leans across the bar.
            static constexpr double kLean[3] = {0, 1.5, 3};
            t.note(kRoundBass, b, 1.5, root, 0.85);
            t.note(kRoundBass, b + 1.5, 1.5, root, 0.7);
            t.note(kRoundBass, b + 3, 1, fifth, 0.75);
            static constexpr int kGroups[8] = {0, 1, 2, 0, 1, 2, 3, 2};
            for (int k = 0; k < 8; ++k) {
                const bool accent = k == 0 || k == 3 || k == 6;
                t.note(kPluck, b + 0.5 * k, 0.5, c.voiced(kGroups[k], 72), accent ? 0.55 : 0.3);
                t.hat(b + 0.5 * k, accent ? 0.28 : 0.1);
            }
            for (double at : kLean) t.softKick(b + at, 0.75);
            t.clap(b + 2, 0.5);
            if (bar == 27)
                for (int k = 0; k < 8; ++k) t.clap(b + 2 + 0.25 * k, 0.15 + 0.06 * k);
            break;
        }
        case MenuPart::Home:
            if (last) {
                t.note(kRoundBass, b, 4, root, 0.5);
                break;
            }
            for (int k = 0; k < 8; ++k) {
                static constexpr int kWalk[8] = {0, 0, 12, 0, 7, 0, 12, 7};
                t.note(kRoundBass, b + 0.5 * k, 0.4, root + kWalk[k], k % 2 ? 0.55 : 0.75);
                static constexpr int kRise[8] = {0, 2, 1, 3, 2, 4, 3, 5};
                t.note(kPluck, b + 0.5 * k, 0.5, c.voiced(kRise[k], 69), 0.35);
            }
            for (int k = 0; k < 4; ++k) t.softKick(b + k, 0.65);
            t.clap(b + 1, 0.5);
            t.clap(b + 3, 0.5);
            for (int k = 0; k < 16; ++k) t.hat(b + 0.25 * k, k % 2 ? 0.08 : 0.16);
            if (bar % 2) t.hat(b + 3.5, 0.25, true);
            if (bar == 28) t.cymbal(b, 0.5);
            break;
    }
}

// --- the drive's piece: E minor, 132 beats a minute, 40 bars ---

enum class DrivePart { Idle, Build, Drive, Lift, Turn, Home };

DrivePart drivePart(int bar) {
    if (bar < 4) return DrivePart::Idle;
    if (bar < 8) return DrivePart::Build;
    if (bar < 16) return DrivePart::Drive;
    if (bar < 24) return DrivePart::Lift;
    if (bar < 32) return DrivePart::Turn;
    return DrivePart::Home;
}

void driveRiff(Track& t, double beat, double velocity, int transpose, const Instrument& in = kLead) {
    t.melody(in, beat, {{0, 0.5, 71}, {0.5, 0.5, 76}, {1, 1, 79}, {2, 0.5, 78},  {2.5, 0.5, 76},  {3, 1, 71},   // Em
                        {4, 0.5, 72}, {4.5, 0.5, 76}, {5, 1, 79}, {6, 1, 81},    {7, 1, 79},                    // C
                        {8, 0.5, 74}, {8.5, 0.5, 79}, {9, 1, 83}, {10, 0.5, 81}, {10.5, 0.5, 79}, {11, 1, 74},  // G
                        {12, 2, 78},  {14, 1, 76},    {15, 1, 74}},                                             // D
             velocity, transpose);
}

void driveAnswer(Track& t, double beat, double velocity, int transpose, const Instrument& in = kLead) {
    t.melody(in, beat,
             {{0, 1, 76},
              {1, 0.5, 79},
              {1.5, 0.5, 81},
              {2, 1.5, 83},
              {3.5, 0.5, 81},  // Em
              {4, 1, 79},
              {5, 1, 76},
              {6, 1, 72},
              {7, 1, 76},  // C
              {8, 1, 74},
              {9, 1, 79},
              {10, 1, 83},
              {11, 1, 86},  // G
              {12, 1.5, 81},
              {13.5, 0.5, 78},
              {14, 2, 74}},  // D
             velocity, transpose);
}

void driveLift(Track& t, double beat) {
    t.melody(kLead, beat,
             {{0, 0.5, 76},  {0.5, 0.5, 81},  {1, 1, 84},     {2, 0.5, 83},    {2.5, 0.5, 81}, {3, 1, 76},  // Am
              {4, 1, 79},    {5, 0.5, 76},    {5.5, 0.5, 79}, {6, 2, 84},                                   // C
              {8, 1, 83},    {9, 0.5, 81},    {9.5, 0.5, 79}, {10, 1, 74},     {11, 1, 79},                 // G
              {12, 3, 81},   {15, 1, 78},                                                                   // D
              {16, 0.5, 79}, {16.5, 0.5, 78}, {17, 1, 76},    {18, 1, 71},     {19, 1, 76},                 // Em
              {20, 0.5, 76}, {20.5, 0.5, 79}, {21, 1.5, 84},  {22.5, 0.5, 83}, {23, 1, 79},                 // C
              {24, 1, 78},   {25, 1, 81},     {26, 2, 86}},                                                 // D
             0.9);
}

// The turn: up a whole tone to F sharp minor, long notes over a half-time beat, and an
// E major chord whose B is the note the home key comes back on.
void driveTurnTune(Track& t, double beat) {
    t.melody(kLead, beat,
             {{0, 2, 85},
              {2, 2, 81},  // F#m
              {4, 2, 78},
              {6, 1, 81},
              {7, 1, 83},  // D
              {8, 2, 85},
              {10, 2, 83},  // A
              {12, 4, 80},  // E
              {16, 2, 78},
              {18, 2, 83},  // Bm
              {20, 2, 81},
              {22, 2, 78},  // D
              {24, 2, 80},
              {26, 2, 83},  // E
              {28, 3, 83},
              {31, 1, 80}},  // E
             0.85);
}

void driveBar(Track& t, int bar, const Chord& c) {
    const double b = bar * 4.0;
    const DrivePart part = drivePart(bar);
    const int root = c.bass(40), fifth = c.bass(40, true);
    // Home's chords sit higher, brighter than the first time round.
    t.chord(kWarmPad, b, 4, c, part == DrivePart::Home ? 71 : 64,
            part == DrivePart::Idle ? 1.4 : (part == DrivePart::Turn ? 0.8 : 0.55));
    switch (part) {
        case DrivePart::Idle:
            // The car waits at the start: a low pulse, a ticking hat and a slow pluck, calm
            // but plainly there, and nothing that covers the engine when it turns over.
            for (int k = 0; k < 4; ++k) t.note(kDriveBass, b + k, 0.6, root, 1.0);
            for (int k = 0; k < 8; ++k) t.hat(b + 0.5 * k, k % 2 ? 0.3 : 0.15);
            for (int k = 0; k < 4; ++k) t.note(kPluck, b + k + 0.5, 0.5, c.voiced(k + bar, 71), 0.8);
            break;
        case DrivePart::Build:
            for (int k = 0; k < 8; ++k) t.note(kDriveBass, b + 0.5 * k, 0.35, root, k % 2 ? 0.4 : 0.55);
            for (int k = 0; k < 8; ++k) t.hat(b + 0.5 * k, k % 2 ? 0.16 : 0.08);
            if (bar >= 5)
                for (int k = 0; k < 16; ++k)
                    t.note(kArp, b + 0.25 * k, 0.25, c.voiced(k % 6, 71), 0.12 + 0.04 * (bar - 5));
            if (bar < 6) {
                t.kick(b, 0.5);
                t.kick(b + 2, 0.45);
            } else {
                for (int k = 0; k < 4; ++k) t.kick(b + k, 0.65);
            }
            if (bar == 7) {
                t.riser(b, 4, 0.8);
                for (int k = 0; k < 8; ++k) t.snare(b + 2 + 0.25 * k, 0.2 + 0.07 * k);
            }
            break;
        case DrivePart::Drive:
        case DrivePart::Lift:
        case DrivePart::Home: {
            const bool last = bar == 39;
            static constexpr int kOctaves[8] = {0, 0, 12, 0, 0, 0, 12, 0};
            static constexpr int kGallop[8] = {0, 12, 0, 7, 0, 12, 7, 12};
            for (int k = 0; k < 8; ++k) {
                const int step = part == DrivePart::Drive ? kOctaves[k] : kGallop[k];
                if (!last || k < 2) t.note(kDriveBass, b + 0.5 * k, 0.4, root + step, k % 2 ? 0.55 : 0.75);
            }
            if (last) {
                // The band drops out and the idle pulse takes the loop round.
                t.kick(b, 0.7);
                t.cymbal(b, 0.3);
                break;
            }
            for (int k = 0; k < 4; ++k) t.kick(b + k, 0.8);
            t.snare(b + 1, 0.6);
            t.snare(b + 3, 0.65);
            if (part == DrivePart::Drive) {
                for (int k = 0; k < 8; ++k) t.hat(b + 0.5 * k, k % 2 ? 0.3 : 0.15);
                if (bar % 4 == 3) t.hat(b + 3.5, 0.3, true);
            } else {
                t.kick(b + 2.5, 0.45);
                for (int k = 0; k < 16; ++k) t.hat(b + 0.25 * k, k % 4 == 2 ? 0.3 : 0.12);
                for (int k = 0; k < 4; ++k) t.hat(b + k + 0.5, 0.18, true);
                static constexpr int kRun[16] = {0, 1, 2, 3, 2, 1, 2, 3, 4, 3, 2, 3, 4, 5, 4, 3};
                for (int k = 0; k < 16; ++k)
                    t.note(kArp, b + 0.25 * k, 0.25, c.voiced(kRun[k], part == DrivePart::Home ? 76 : 71),
                           k % 4 == 0 ? 0.4 : 0.25);
            }
            if (bar == 8 || bar == 16 || bar == 32) t.cymbal(b, 0.6);
            if (bar == 23)
                for (int k = 0; k < 8; ++k) t.snare(b + 2 + 0.25 * k, 0.25 + 0.06 * k);
            break;
        }
        case DrivePart::Turn: {
            // Half time: the snare on the third beat, the bass in long notes.
            t.note(kDriveBass, b, 2, root, 0.75);
            t.note(kDriveBass, b + 2, 1.5, root, 0.6);
            t.note(kDriveBass, b + 3.5, 0.5, fifth, 0.6);
            t.kick(b, 0.85);
            t.kick(b + 2.5, 0.6);
            t.snare(b + 2, 0.7);
            for (int k = 0; k < 8; ++k) t.hat(b + 0.5 * k, k % 2 ? 0.2 : 0.28);
            // Triplets over the half-time beat.
            for (int k = 0; k < 12; ++k)
                t.note(kArp, b + k / 3.0, 1 / 3.0, c.voiced(k % 4, 73), k % 3 == 0 ? 0.38 : 0.22);
            if (bar == 24) t.cymbal(b, 0.7);
            if (bar == 31) {
                t.riser(b, 4, 0.7);
                for (int k = 0; k < 8; ++k) t.snare(b + 2 + 0.25 * k, 0.25 + 0.07 * k);
            }
            break;
        }
    }
}

}  // namespace

std::vector<double> menuPiece() {
    const Chord D{62}, Bm{59, true}, G{55}, A{57}, Em{64, true}, Fsm{66, true};
    const Chord F{65}, Dm{62, true}, Bb{58}, C{60}, Gm{55, true}, A7{57, false, true};
    const std::array<Chord, 36> bars = {D, Bm, G,   A,                   // intro
                                        D, Bm, G,   A,  D,  Bm, Em, A,   // the tune and its answer
                                        G, A,  Fsm, Bm, G,  A,  D,  D,   // the lift
                                        F, Dm, Bb,  C,  Gm, Bb, C,  A7,  // the turn
                                        D, Bm, G,   A,  D,  Bm, G,  D};  // home
    Track t(104, 4.0 * bars.size(), true);
    for (std::size_t bar = 0; bar < bars.size(); ++bar) menuBar(t, static_cast<int>(bar), bars[bar]);
    t.note(kBell, 15, 1, 69, 0.5);  // the pickup into the tune
    menuTune(t, 16, 0.85, 0);
    menuAnswer(t, 32, 0.9, 0);
    menuLift(t, 48);
    menuTurnTune(t, 80);
    // Home: the answer first, now with the tune's own bells an octave below, then the tune.
    menuAnswer(t, 112, 0.8, 0);
    menuAnswer(t, 112, 0.4, -12);
    menuTune(t, 128, 0.85, 0);
    return t.take();
}

std::vector<double> drivePiece() {
    const Chord Em{64, true}, C{60}, G{55}, D{62}, Am{57, true};
    const Chord Fsm{66, true}, A{57}, E{64}, Bm{59, true};
    const std::array<Chord, 40> bars = {Em,  Em, C, D, Em, C, G, D,    // idle, build
                                        Em,  C,  G, D, Em, C, G, D,    // the riff and its answer
                                        Am,  C,  G, D, Em, C, D, D,    // the lift
                                        Fsm, D,  A, E, Bm, D, E, E,    // the turn
                                        Em,  C,  G, D, Em, C, D, Em};  // home
    Track t(132, 4.0 * bars.size(), true);
    for (std::size_t bar = 0; bar < bars.size(); ++bar) driveBar(t, static_cast<int>(bar), bars[bar]);
    driveRiff(t, 32, 0.8, 0);
    driveAnswer(t, 48, 0.8, 0);
    driveLift(t, 64);
    driveTurnTune(t, 96);
    // Home: the riff again, now doubled by bells an octave up, then its answer.
    driveRiff(t, 128, 0.85, 0);
    driveRiff(t, 128, 0.55, 12, kBell);
    driveAnswer(t, 144, 0.85, 0);
    driveAnswer(t, 144, 0.55, 12, kBell);
    return t.take();
}

std::vector<double> completeStinger() {
    // 150 beats a minute: a run up the C major chord, then the chord held and let ring.
    Track t(150, 7.5, false);
    const int run[4] = {67, 72, 76, 79};
    for (int k = 0; k < 4; ++k) {
        t.note(kBell, 0.25 * k, 0.25, run[k], 0.7 + 0.1 * k);
        t.note(kPluck, 0.25 * k, 0.25, run[k] - 12, 0.5);
    }
    for (int n : {72, 76, 79, 84}) t.note(kBell, 1, 3.5, n, 0.8);
    t.chord(kPad, 1, 4, Chord{60}, 67, 1.0);
    t.note(kRoundBass, 1, 3, 48, 0.9);
    t.kick(1, 0.8);
    t.cymbal(1, 0.6);
    return t.take();
}

std::vector<double> failStinger() {
    // Four falling notes on a muted horn, the last held and drooping a semitone over a
    // dim chord and a low thud.
    Track t(150, 6.5, false);
    const int fall[3] = {67, 66, 65};
    for (int k = 0; k < 3; ++k) t.note(kHorn, k, 0.8, fall[k], 0.8);
    t.note(kHorn, 3, 2.5, 64, 0.9, -1);
    t.note(kRoundBass, 3, 2.5, 40, 0.7);
    for (int n : {64, 67, 70}) t.note(kPad, 3, 2.5, n, 0.5);
    t.softKick(3, 0.9);
    return t.take();
}

}  // namespace platform::music
