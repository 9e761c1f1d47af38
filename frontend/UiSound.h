#pragma once
// A sound of the screens (a button's click, a refusal): heard where the main camera
// stands, at the player's "sound" setting, the way every screen's own clicks sound.
#include <string>

#include "platform/core/component.h"

void playUiSound(const platform::Component& from, const std::string& clip);
