#pragma once
// The renderer as the frame sees it: a system whose onDraw draws the frame. The GL
// renderer draws into the window's context; the null renderer draws nothing, for
// headless runs. Both report the same figures.
#include <cstdint>
#include <vector>

#include "platform/core/system.h"

namespace platform {

struct RenderStats {
    int drawCalls = 0;    // in the last frame
    int meshObjects = 0;  // meshes baked into the scene batch
    int triangles = 0;
    // Vertices submitted in the last frame: the sun's map, and the eye's view (opaque
    // and glass), after what neither can see was left out.
    int shadowVertices = 0;
    int sceneVertices = 0;
    int particles = 0;
    int uiElements = 0;
    std::uint64_t frames = 0;
};

class Renderer : public System {
public:
    const RenderStats& stats() const { return stats_; }
    // The last drawn frame as RGBA rows from the top; false when there is none to read
    // (call it after the draw and before the window shows it).
    virtual bool capture(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;

protected:
    RenderStats stats_;
};

}  // namespace platform
