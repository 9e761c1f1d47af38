#pragma once
// Whether a piece of music, played on a loop, comes back to something it has already
// played. The sound is cut into frames of 46 ms every 23 ms, each frame described by the
// loudness of 42 bands a sixth of an octave wide (55 Hz to 7 kHz); a stretch of `window`
// seconds is compared with every stretch of the same length that starts between `window`
// and `within` seconds later. Frames are compared by loudness, not by waveform, so a
// repeat that does not fall on the frame grid still reads as a repeat.
#include <cstdint>
#include <vector>

namespace test {

struct Likeness {
    // 0 for the same sound, about 1 and more for unrelated sounds: the squared difference of
    // the two stretches' band loudness over the sum of their squared loudness.
    double distance = 1e9;
    // Where the stretch that came back starts and how much later it came back, in seconds.
    double at = 0, later = 0;
};

// The two stretches within `within` seconds of each other, as the loop plays, that are
// most alike.
Likeness closestReturn(const std::vector<std::int16_t>& loop, int sampleRate, double window, double within);

// The most alike stretches of `window` seconds, one from each of two sounds.
Likeness closestMatch(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int sampleRate,
                      double window);

}  // namespace test
