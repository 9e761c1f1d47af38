#pragma once
// The game's music, written as scores and played by a small synthesiser when the game
// starts: nothing is downloaded or shipped as a recording. Each piece is long enough that
// it comes back to its beginning only after more than a minute, and is built so the ear
// follows it: an intro, phrases and their answers, a turn to another key and rhythm, and
// the way back.
//
//   menu_music        83 s  the menu, the garage and the level screens: D major at 104
//                           beats a minute, bells over a soft band; the turn goes up to F
//                           major on a 3-3-2 beat, then home
//   drive_music       73 s  a drive, under the engine: E minor at 132 beats a minute; a
//                           quiet idle while the car waits for its start, then a driving
//                           band; the turn goes up to F sharp minor at half time
//   complete_stinger  3 s   the completion panel: a run up to a held C major chord
//   fail_stinger      2.6 s the failure panel: four falling notes, the last one drooping
#include <vector>

namespace platform::music {

// Mono signals at the synth's sample rate, not yet scaled to the clips' peak. A piece is
// a loop: what rings past its end is heard again at its start.
std::vector<double> menuPiece();
std::vector<double> drivePiece();
std::vector<double> completeStinger();
std::vector<double> failStinger();

}  // namespace platform::music
