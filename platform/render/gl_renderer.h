#pragma once
// The OpenGL renderer: the scene batch with one sun and its shadow map, ambient sky
// light, distance fog and a sky gradient; particles; the camera's motion blur; then
// the UI on top. Needs a current OpenGL 3.3 core (or ES 3.0) context.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/picture.h"
#include "platform/render/renderer.h"

namespace platform {

class Log;

struct GlRendererSetup {
    std::vector<PictureDef> pictures;
    std::filesystem::path regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::filesystem::path boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    int shadowMapSize = 1024;
    // The 3D scene's resolution as a fraction of the window's; the UI is always sharp.
    float sceneScale = 1.0f;
    // Samples per pixel for the 3D scene's edges (1: none); clamped to what the driver
    // offers. kRendererChoosesSmoothing: the edge filter on a software driver, four
    // samples on a graphics card.
    static constexpr int kRendererChoosesSmoothing = 0;
    int antialiasSamples = 1;
    // Leave out of each frame what neither the eye nor the sun's map can reach; off
    // draws the whole scene every frame (the same picture, for comparing).
    bool cullUnseen = true;
    const Log* log = nullptr;  // missing pictures and fonts are reported here
    // Where the baked UI atlas is kept between runs (empty: baked every time), and the
    // program's identity, so a different build never reads another's bake.
    std::filesystem::path cacheDir;
    std::string cacheSalt;
};

class GlRenderer final : public Renderer {
public:
    // Null with `error` when the context lacks what the renderer needs.
    static std::unique_ptr<GlRenderer> create(const GlRendererSetup& setup, std::string& error);
    ~GlRenderer() override;

    void onDraw(Engine& engine) override;
    bool capture(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    float sceneScale() const;
    void setSceneScale(float scale);
    // Samples per pixel on the scene's edges now in use (1: none), and whether the edge
    // filter smooths them instead.
    int antialiasSamples() const;
    bool filtersEdges() const;
    // Whether the edges are smoothed now (either way); a late frame turns it off.
    bool smoothing() const;
    void setSmoothing(bool on);
    // With a presenter (the window's swap) the renderer shows frames itself: a drawn
    // frame is shown by `showFrame()`, or else at the start of the next frame's
    // drawing, after its update, which then runs while the driver finishes the frame.
    // Without one the caller shows each frame.
    void setPresenter(std::function<void()> present);
    void showFrame();
    // Whether the last drawn frame is not shown yet.
    bool frameUnshown() const;

    struct State;

private:
    explicit GlRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

}  // namespace platform
