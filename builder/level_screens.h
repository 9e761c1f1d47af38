#pragma once
// The two level-selection scenes, written by code: the ring screen "_LevelScreen" on
// the usual path (fifteen level cards standing on a ring seen in perspective, arrows,
// the play button, the loading screen) and the paged selector "_LevelPages".
#include <nlohmann/json.hpp>

namespace builder {

// Cards on the ring: its radius, and how far the ring leans back so the far side is seen.
inline constexpr float kRingRadius = 620;
inline constexpr float kRingTilt = -10;

nlohmann::json buildLevelScreen();
nlohmann::json buildLevelPages();

}  // namespace builder
