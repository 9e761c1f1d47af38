#pragma once
// The headless twin of the GL renderer: it counts frames and draws nothing, so a
// headless run costs no GPU and still reports the same figures.
#include "platform/render/renderer.h"

namespace platform {

class NullRenderer final : public Renderer {
public:
    void onDraw(Engine&) override { ++stats_.frames; }
    bool capture(std::vector<std::uint8_t>&, int&, int&) override { return false; }
};

}  // namespace platform
