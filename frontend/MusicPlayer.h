#pragma once
// The run's one music player: the object tagged "music". The menu, the garage and both
// level selectors make it from their template when none exists yet and keep it across
// scene changes, so the music plays on from screen to screen; the gameplay scene removes it
// as it starts its own piece (its "DriveMusic", no player of the run).
#include "platform/core/component.h"
#include "platform/core/prefab.h"

inline constexpr const char* kMusicTag = "music";

// Makes the music player from `music` at `screen`'s position, unturned, when there is
// none and a template is set.
void ensureMusicPlayer(const platform::Component& screen, const platform::Prefab& music);
