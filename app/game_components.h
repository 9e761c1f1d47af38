#pragma once
#include "platform/core/component_registry.h"

// Every component class of the game, for the scene files to name.
void registerGameComponents(platform::ComponentRegistry& registry);
