#pragma once
// The game is laid out for a landscape screen. Held upright (a window taller than it
// is wide), the game is covered by a hint to turn the screen sideways: a modal layer
// above everything, which also keeps the cramped display out of reach until then.
#include "platform/core/handle.h"
#include "platform/core/system.h"

namespace platform {
class SceneObject;
}

namespace app {

class PortraitHint final : public platform::System {
public:
    static constexpr const char* kRootName = "PortraitHint";
    explicit PortraitHint(platform::Engine& engine);
    void onInput(platform::Engine& engine) override;

private:
    platform::Handle<platform::SceneObject> root_;
};

}  // namespace app
