/*
 * Measures how alike two stretches of sound are by turning samples into band loudness per frame
 * and sliding one set of frames along another. Both public functions first call bandLoudness,
 * which windows each frame and runs it through the transform, and then hand the frames to closest
 * with a list of offsets to try. closestReturn compares a loop with itself at later times,
 * closestMatch compares two sounds at every alignment. Running sums keep the cost of one
 * comparison independent of the stretch's length.
 */
#include "tests/audio/repetition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace test {

namespace {

// The frame length must stay a power of two for the radix-2 transform. A hop of half a frame makes
// neighbouring frames overlap by half.
constexpr std::size_t kFrame = 2048, kHop = 1024;
constexpr int kBands = 42;
constexpr double kLowestHz = 55;

// An in-place radix-2 transform of kFrame points. The products are written out by hand:
// std::complex's own guard against infinities costs more than the transform.
void fft(std::vector<double>& re, std::vector<double>& im) {
    // Built once, on the first call, with cosine and negated sine side by side. Half a turn is
    // enough, because k * stride stays below kFrame / 2 in every pass.
    static const auto twiddles = [] {
        std::vector<double> t(kFrame);
        for (std::size_t k = 0; k < kFrame / 2; ++k) {
            t[2 * k] = std::cos(2 * std::numbers::pi * static_cast<double>(k) / kFrame);
            t[2 * k + 1] = -std::sin(2 * std::numbers::pi * static_cast<double>(k) / kFrame);
        }
        return t;
    }();
    const std::size_t n = kFrame;
    // Puts the input in bit-reversed order; j counts up with its carry running from the top bit
    // down. For 2048 points, index 1 pairs with 1024 and 2 with 512. The i < j test swaps a pair
    // once, not back again.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        // Shorter passes step through the same table in larger strides: at len 8 the stride is
        // 256, so k = 1 reads an eighth of a turn.
        const std::size_t stride = n / len;
        for (std::size_t i = 0; i < n; i += len)
            for (std::size_t k = 0; k < len / 2; ++k) {
                const double wr = twiddles[2 * k * stride], wi = twiddles[2 * k * stride + 1];
                const std::size_t p = i + k, q = p + len / 2;
                const double vr = re[q] * wr - im[q] * wi, vi = re[q] * wi + im[q] * wr;
                // The q half is written first because it still needs the old value at p.
                re[q] = re[p] - vr;
                im[q] = im[p] - vi;
                re[p] += vr;
                im[p] += vi;
            }
    }
}

// Band loudness, band by band: each band's frames lie side by side, so comparing two
// stretches is a run of plain element-wise sums.
struct Frames {
    std::size_t count = 0;
    std::vector<std::vector<float>> bands;
    std::vector<double> energy;  // per frame, the sum of its bands' squares
};

// `count` frames of the sound, read round and round when it is a loop.
Frames bandLoudness(const std::vector<std::int16_t>& s, int rate, std::size_t count, bool loop) {
    std::vector<int> bandOf(kFrame / 2, -1);
    for (std::size_t k = 1; k < kFrame / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / kFrame;
        // floor matters just below the lowest band: 50 Hz gives about -0.8, which a bare cast
        // would turn into band 0, while floor gives -1 and leaves the bin out. 110 Hz, one octave
        // up, gives band 6.
        const int band = static_cast<int>(std::floor(6 * std::log2(hz / kLowestHz)));
        if (band >= 0 && band < kBands) bandOf[k] = band;
    }
    Frames frames{count, std::vector<std::vector<float>>(kBands, std::vector<float>(count)),
                  std::vector<double>(count)};
    std::vector<double> hann(kFrame), re(kFrame), im(kFrame);
    // The window fades each frame to nothing at its edges, so the cut itself adds little false
    // spectrum. The division brings 16-bit samples to the range of -1 to 1.
    for (std::size_t i = 0; i < kFrame; ++i)
        hann[i] = (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kFrame)) / 32768.0;
    std::array<double, kBands> power{};
    for (std::size_t f = 0; f < count; ++f) {
        for (std::size_t i = 0; i < kFrame; ++i) {
            const std::size_t at = f * kHop + i;
            double v = 0;
            // A loop wraps past its end, so it must hold at least one sample; any other sound is
            // padded with zeros.
            if (loop)
                v = s[at % s.size()];
            else if (at < s.size())
                v = s[at];
            re[i] = v * hann[i];
            // The transform works in place, so the last frame's imaginary results have to be
            // cleared.
            im[i] = 0;
        }
        fft(re, im);
        power.fill(0);
        for (std::size_t k = 1; k < kFrame / 2; ++k)
            if (bandOf[k] >= 0) power[static_cast<std::size_t>(bandOf[k])] += re[k] * re[k] + im[k] * im[k];
        for (std::size_t b = 0; b < kBands; ++b) {
            frames.bands[b][f] = static_cast<float>(std::sqrt(power[b]));
            frames.energy[f] += power[b];
        }
    }
    return frames;
}

double seconds(std::size_t frames, int rate) { return static_cast<double>(frames * kHop) / rate; }

// The closest pair of `window`-frame stretches a[i..] and b[i + offset..] for each offset
// asked, with i + offset within b and i running over `starts` first frames of a.
template <typename Offsets>
Likeness closest(const Frames& a, const Frames& b, std::size_t starts, std::size_t window, Offsets offsets, int rate) {
    // Starts at a distance of 1e9, which is what the caller gets when no offset yields a
    // comparable pair.
    Likeness best;
    std::vector<float> diff;
    std::vector<double> sumDiff, sumEnergy;
    offsets([&](std::ptrdiff_t offset) {
        // The frames of a that have a partner in b.
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, -offset);
        // With an offset of -5, frame 5 of a meets frame 0 of b. The end is cut so that neither
        // sound is read beyond its frames.
        const std::ptrdiff_t last =
            std::min({static_cast<std::ptrdiff_t>(starts + window), static_cast<std::ptrdiff_t>(a.count),
                      static_cast<std::ptrdiff_t>(b.count) - offset});
        // Checked while still signed, since the overlap can be negative and would become huge as a
        // size_t. The return skips only this offset.
        if (last - first < static_cast<std::ptrdiff_t>(window)) return;
        const auto n = static_cast<std::size_t>(last - first);
        const auto fa = static_cast<std::size_t>(first), fb = static_cast<std::size_t>(first + offset);
        diff.assign(n, 0);
        for (std::size_t band = 0; band < kBands; ++band) {
            const float* pa = a.bands[band].data() + fa;
            const float* pb = b.bands[band].data() + fb;
            float* d = diff.data();
            for (std::size_t i = 0; i < n; ++i) d[i] += (pa[i] - pb[i]) * (pa[i] - pb[i]);
        }
        // Running totals with a leading zero: the sum over any stretch is one subtraction, however
        // long the window.
        sumDiff.assign(n + 1, 0);
        sumEnergy.assign(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            sumDiff[i + 1] = sumDiff[i] + diff[i];
            sumEnergy[i + 1] = sumEnergy[i] + a.energy[fa + i] + b.energy[fb + i];
        }
        for (std::size_t k = 0; k + window <= n; ++k) {
            const double e = sumEnergy[k + window] - sumEnergy[k];
            if (e <= 1e-9) continue;  // silence is alike to silence, but no repeat
            // Dividing by the energy makes overall loudness cancel out. One band at 3 against 1
            // gives (3 - 1)² / (9 + 1) = 0.4; equal loudness gives 0.
            const double d = (sumDiff[k + window] - sumDiff[k]) / e;
            if (d < best.distance) best = {d, seconds(fa + k, rate), static_cast<double>(offset) * kHop / rate};
        }
    });
    return best;
}

std::size_t framesFor(double s, int rate) { return static_cast<std::size_t>(std::lround(s * rate / kHop)); }

}  // namespace

Likeness closestReturn(const std::vector<std::int16_t>& loop, int rate, double window, double within) {
    const std::size_t w = framesFor(window, rate), latest = framesFor(within, rate);
    // Rounded up, so a last partial hop of the loop still gets a starting frame.
    const std::size_t starts = (loop.size() + kHop - 1) / kHop;
    const Frames frames = bandLoudness(loop, rate, starts + latest + w, true);
    return closest(
        frames, frames, starts, w,
        [&](auto each) {
            // Lags start at one full window, because a stretch compared with an overlapping copy
            // of itself would score as alike without any repeat.
            for (std::size_t lag = w; lag <= latest; ++lag) each(static_cast<std::ptrdiff_t>(lag));
        },
        rate);
}

Likeness closestMatch(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int rate, double window) {
    const Frames fa = bandLoudness(a, rate, a.size() / kHop, false);
    const Frames fb = bandLoudness(b, rate, b.size() / kHop, false);
    return closest(
        fa, fb, fa.count, framesFor(window, rate),
        [&](auto each) {
            // Cast before negating, as an unsigned count would wrap around. Alignments at both
            // ends with too little overlap are dropped inside closest.
            for (auto o = -static_cast<std::ptrdiff_t>(fa.count); o < static_cast<std::ptrdiff_t>(fb.count); ++o)
                each(o);
        },
        rate);
}

}  // namespace test
