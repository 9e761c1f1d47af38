// The music: the screens' piece and the drive's are two pieces, and neither comes back to
// anything it has played within a minute.
#include <gtest/gtest.h>

#include "platform/audio/synth.h"
#include "tests/audio/repetition.h"

using namespace platform;

namespace {

// Stretches of three seconds (more than a bar of either piece). Played on a loop, the
// 8-second piece the game had before comes back at 0.0002; a new tune over the same
// chords and beat stays above 0.05.
constexpr double kWindow = 3.0, kMinute = 60.0, kAlike = 0.05;

TEST(Music, NeitherPieceRepeatsWithinAMinute) {
    for (const char* name : {"menu_music", "drive_music"}) {
        const PcmClip clip = *synthesizeClip(name);
        EXPECT_TRUE(clip.loop) << name;
        const test::Likeness r = test::closestReturn(clip.samples, clip.sampleRate, kWindow, kMinute);
        EXPECT_GT(r.distance, kAlike) << name << ": the stretch at " << r.at << " s comes back " << r.later
                                      << " s later";
    }
}

TEST(Music, TheDriveSoundsNowhereLikeTheScreens) {
    const PcmClip menu = *synthesizeClip("menu_music"), drive = *synthesizeClip("drive_music");
    const test::Likeness r = test::closestMatch(menu.samples, drive.samples, menu.sampleRate, kWindow);
    EXPECT_GT(r.distance, 4 * kAlike) << "the screens' piece at " << r.at << " s sounds like the drive's at "
                                      << r.at + r.later << " s";
}

}  // namespace
