#pragma once
// Joins the local ad network to the frame: it answers due loads and moves showings on
// right after input, so the game hears of them in the same frame, like SDK callbacks
// delivered on the main thread.
#include <filesystem>

#include "platform/core/system.h"

namespace platform::ads {

class AdNetworkSystem : public System {
public:
    // Attaches the run's network to the engine's clock and trace and gives it the
    // settings of `configFile`, when there is one.
    AdNetworkSystem(Engine& engine, const std::filesystem::path& configFile);
    void onInput(Engine& engine) override;
};

}  // namespace platform::ads
