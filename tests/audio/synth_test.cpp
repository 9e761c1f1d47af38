// The sounds made at start: each one audible, none clipping, each as long as the game
// expects, and the loops joining without a click.
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {
struct Expected {
    const char* name;
    double seconds;
    bool loop;
};
const Expected kClips[] = {{"click", 0.06, false},
                           {"refusal", 0.26, false},
                           {"engine", 0.5, true},
                           {"crash", 0.9, false},
                           {"boost", 0.8, false},
                           {"confetti", 1.2, false},
                           {"skid", 0.5, true},
                           // 36 bars of four beats at 104 a minute, 40 bars at 132.
                           {"menu_music", 36 * 4 * 60.0 / 104, true},
                           {"drive_music", 40 * 4 * 60.0 / 132, true},
                           {"complete_stinger", 3.0, false},
                           {"fail_stinger", 2.6, false}};

double rms(const PcmClip& c) {
    double sum = 0;
    for (std::int16_t s : c.samples) sum += double(s) * s;
    return std::sqrt(sum / c.samples.size()) / 32768.0;
}
}  // namespace

TEST(SynthTest, EveryClipIsAudibleUnclippedAndOfItsLength) {
    ASSERT_EQ(synthClipNames().size(), std::size(kClips));
    for (const Expected& e : kClips) {
        std::optional<PcmClip> clip = synthesizeClip(e.name);
        ASSERT_TRUE(clip) << e.name;
        EXPECT_EQ(clip->sampleRate, kSynthSampleRate);
        EXPECT_NEAR(clip->seconds(), e.seconds, 1.0 / kSynthSampleRate) << e.name;
        EXPECT_EQ(clip->loop, e.loop) << e.name;
        int peak = 0;
        for (std::int16_t s : clip->samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_LT(peak, 32000) << e.name << " clips";
        EXPECT_GT(peak, 16000) << e.name << " is too quiet";
        EXPECT_GT(rms(*clip), 0.03) << e.name << " is nearly silent";
    }
}

TEST(SynthTest, LoopsJoinWithoutAJump) {
    for (const Expected& e : kClips) {
        if (!e.loop) continue;
        const PcmClip clip = *synthesizeClip(e.name);
        // The step from the last sample back to the first is no bigger than the clip's
        // own steps between neighbouring samples.
        int largestStep = 0;
        for (std::size_t i = 1; i < clip.samples.size(); ++i)
            largestStep = std::max(largestStep, std::abs(clip.samples[i] - clip.samples[i - 1]));
        EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), largestStep) << e.name;
    }
}

TEST(SynthTest, OneShotsFadeOutAndUnknownNamesMakeNothing) {
    for (const Expected& e : kClips) {
        if (e.loop) continue;
        EXPECT_LT(std::abs(synthesizeClip(e.name)->samples.back()), 200) << e.name << " ends with a click";
    }
    EXPECT_FALSE(synthesizeClip("horn"));
}

TEST(SynthTest, SoundsAreTheSameOnEveryRun) {
    EXPECT_EQ(synthesizeClip("crash")->samples, synthesizeClip("crash")->samples);
}
