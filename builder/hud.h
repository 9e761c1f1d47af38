#pragma once
// The gameplay scene's display: health, time, progress and speed; the driving controls;
// the ignition button; the pause, completion, failure and boost-tutorial panels.
#include <nlohmann/json.hpp>

namespace builder {

nlohmann::json hud();

}  // namespace builder
