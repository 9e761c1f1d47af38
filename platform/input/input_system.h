#pragma once
// Polls the player's input at the start of every frame: the first system of a run, so
// every other stage of the frame sees this frame's presses.
#include "platform/core/engine.h"
#include "platform/core/system.h"
#include "platform/input/input_model.h"

namespace platform {

class InputFrameSystem final : public System {
public:
    void onInput(Engine& engine) override { engine.services().get<InputModel>().beginFrame(); }
};

}  // namespace platform
