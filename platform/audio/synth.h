#pragma once
// The game's sounds, made from code when the game starts: nothing is downloaded or
// shipped as a recording. Each clip is 16-bit mono PCM at 44.1 kHz, peaking well below
// full scale so that several can play together without clipping.
//
//   click     60 ms   a soft wooden tick for buttons
//   refusal   0.26 s  two short falling buzzes: the game says no (a notice tells why)
//   engine    0.5 s   a loop of low firing pulses; its pitch follows the revolutions
//   crash     0.9 s   a thump with scattered metal and a falling rattle
//   boost     0.8 s   a rising whoosh for the nitro
//   confetti  1.2 s   a bright major arpeggio with sparkles at the finish
//   skid      0.5 s   a loop: a tyre's wavering squeal over rough hiss
//
// and the music of platform/audio/music.h: menu_music, drive_music, complete_stinger and
// fail_stinger.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kSynthSampleRate = 44100;

struct PcmClip {
    std::string name;
    int sampleRate = kSynthSampleRate;
    bool loop = false;  // made to repeat without a seam
    std::vector<std::int16_t> samples;

    double seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

// The names of every clip the synth makes.
const std::vector<std::string>& synthClipNames();
// The clip of that name, or nothing for a name the synth does not know.
std::optional<PcmClip> synthesizeClip(std::string_view name);
// Whether the clip is a piece of music: a minute and more of sound that takes a good part
// of a second to make, so an output makes it while the game goes on starting.
bool isMusicClip(std::string_view name);

}  // namespace platform
