// The renderer draws the showcase in an offscreen GL context; the pixels the player
// would see are checked where the HUD and the sky must be.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/runtime.h"
#include "app/window.h"
#include "builder/pictures.h"
#include "platform/effects/motion_blur.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "state/keys.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb at(const std::vector<std::uint8_t>& rgba, int width, int x, int yFromTop) {
    const std::size_t i =
        (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

// An offscreen window whose GL context the renderer draws in; null (and `error`) on a
// machine without one, where the test skips.
std::unique_ptr<app::Window> offscreenWindow(std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    return app::Window::open({}, error);
}

// The game's renderer with its picture set, drawing `engine` at the window's size.
platform::GlRenderer* addRenderer(platform::Engine& engine, const app::Window& window, platform::GlRendererSetup setup,
                                  std::string& error) {
    engine.app().setScreenSize(window.width(), window.height());
    setup.pictures = builder::gamePictures();
    auto made = platform::GlRenderer::create(setup, error);
    if (!made) return nullptr;
    return &static_cast<platform::GlRenderer&>(engine.addSystem(std::move(made)));
}

// The game's runtime with the game's renderer on `window`; `renderer` is null (and
// `error` says why) where it cannot be made.
struct GameOnWindow {
    std::unique_ptr<app::Runtime> runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
    platform::Engine& engine = runtime->engine();
    platform::GlRenderer* renderer = nullptr;
    GameOnWindow(const app::Window& window, std::string& error) : renderer(addRenderer(engine, window, {}, error)) {}
};

TEST(GlRenderer, DrawsTheShowcaseWithItsHudOverTheSky) {
    std::string error;
    std::unique_ptr<app::Window> window = offscreenWindow(error);
    if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;

    // Straight onto the window, and through the renderer's own target (the edge filter
    // where the driver is a software one), where the blur keeps its history by trading
    // textures instead of copying.
    for (int antialias : {1, platform::GlRendererSetup::kRendererChoosesSmoothing}) {
        SCOPED_TRACE(antialias);
        auto runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
        platform::Engine& engine = runtime->engine();
        platform::GlRendererSetup setup;
        setup.antialiasSamples = antialias;
        platform::GlRenderer* made = addRenderer(engine, *window, setup, error);
        ASSERT_TRUE(made) << error;
        platform::GlRenderer& renderer = *made;
        engine.scenes().load("showcase");
        for (int i = 0; i < 20; ++i) engine.tick(1.0 / 60);

        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.capture(rgba, w, h));
        ASSERT_EQ(w, 1280);
        ASSERT_EQ(h, 720);
        EXPECT_LE(renderer.stats().drawCalls, 8) << "the whole frame is batched into a few calls";

        // The health bar fills 72 % of its panel from the left, in its own green.
        const Rgb bar = at(rgba, w, 100, 43);
        EXPECT_NEAR(bar.r, 64, 12);
        EXPECT_NEAR(bar.g, 217, 12);
        EXPECT_NEAR(bar.b, 89, 12);
        // Past the fill the dark panel shows through.
        const Rgb empty = at(rgba, w, 360, 43);
        EXPECT_LT(empty.g, 120);
        // The top of the screen is sky: blue above all.
        const Rgb sky = at(rgba, w, 900, 4);
        EXPECT_GT(sky.b, 170);
        EXPECT_GT(sky.b, sky.r + 40);

        // Motion blur: with the camera swept sideways, the blurred frame still shows a
        // trace of where it was; switched off, the same view is sharp again.
        platform::SceneObject* camera = engine.findByName("MainCamera");
        ASSERT_NE(camera, nullptr);
        auto* blur = camera->getComponent<platform::MotionBlur>();
        ASSERT_NE(blur, nullptr);
        blur->setEnabled(true);
        engine.tick(1.0 / 60);
        camera->transform().translateLocal({3, 0, 0});
        engine.tick(1.0 / 60);
        std::vector<std::uint8_t> blurred, sharp;
        ASSERT_TRUE(renderer.capture(blurred, w, h));
        blur->setEnabled(false);
        engine.tick(1.0 / 60);
        ASSERT_TRUE(renderer.capture(sharp, w, h));
        long difference = 0;
        for (int y = 150; y < 560; y += 4)
            for (int x = 0; x < w; x += 4) {
                const Rgb a = at(blurred, w, x, y), b = at(sharp, w, x, y);
                difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
        EXPECT_GT(difference, 100000) << "the blurred frame carries the frame before it";

        runtime.reset();
    }
}

// The showcase after a few frames, unsmoothed, in a window with `depthBits` of its own.
std::vector<std::uint8_t> showcaseInWindowWithDepth(int depthBits, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    app::WindowOptions options;
    options.depthBits = depthBits;
    std::unique_ptr<app::Window> window = app::Window::open(options, error);
    if (!window) return {};
    auto runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
    platform::Engine& engine = runtime->engine();
    platform::GlRendererSetup setup;
    setup.antialiasSamples = 1;
    platform::GlRenderer* renderer = addRenderer(engine, *window, setup, error);
    if (!renderer) return {};
    engine.scenes().loadNow("showcase");
    for (int i = 0; i < 10; ++i) engine.tick(1.0 / 60);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer->capture(rgba, w, h)) error = "nothing captured";
    runtime.reset();
    return rgba;
}

TEST(GlRenderer, AWindowWithCoarserDepthThanTheScenesGetsTheSceneThroughTheRenderersOwnTarget) {
    std::string error;
    const std::vector<std::uint8_t> full = showcaseInWindowWithDepth(24, error);
    if (full.empty()) GTEST_SKIP() << "no OpenGL context here: " << error;
    // Without a depth buffer of the window's own, drawn straight onto it the far hills
    // would paint over the near road; through the renderer's target the picture is the
    // one a full depth buffer gives (bar a few pixels where faces meet).
    for (int depthBits : {0, 16}) {
        SCOPED_TRACE(depthBits);
        const std::vector<std::uint8_t> coarse = showcaseInWindowWithDepth(depthBits, error);
        ASSERT_EQ(coarse.size(), full.size()) << error;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < full.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int{full[i + c]} - int{coarse[i + c]}) > 8) {
                    ++differing;
                    break;
                }
        EXPECT_LT(differing, full.size() / 4 / 200) << "under half a percent of the pixels differ";
    }
}

TEST(GlRenderer, TheFirstFrameDrawnShowsTheScene) {
    std::string error;
    std::unique_ptr<app::Window> window = offscreenWindow(error);
    if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
    GameOnWindow game(*window, error);
    ASSERT_TRUE(game.renderer) << error;
    // As the window starts the game: the first scene is there before the first frame.
    game.engine.scenes().loadNow("showcase");
    game.engine.tick(0);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(game.renderer->capture(rgba, w, h));
    const Rgb bar = at(rgba, w, 100, 43);
    EXPECT_GT(bar.g, 170) << "the health bar is on the very first frame";
    EXPECT_LT(bar.b, 140);
    long ground = 0;
    for (int x = 0; x < w; x += 8) ground += at(rgba, w, x, h - 40).b < 150 ? 1 : 0;
    EXPECT_GT(ground, w / 16) << "the bottom of the first frame shows the world, not only sky";
    game.runtime.reset();
}

// With a presenter each frame goes up once: when asked, or else when the next frame is
// drawn, after its update; what is read back is always the frame just drawn.
TEST(GlRenderer, AFrameLeftUnshownGoesUpWithTheNextFramesDrawing) {
    std::string error;
    std::unique_ptr<app::Window> window = offscreenWindow(error);
    if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
    GameOnWindow game(*window, error);
    ASSERT_TRUE(game.renderer) << error;
    int shown = 0;
    game.renderer->setPresenter([&] {
        ++shown;
        window->swap();
    });
    game.engine.scenes().loadNow("showcase");
    game.engine.tick(0);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(game.renderer->frameUnshown());
    game.renderer->showFrame();
    game.renderer->showFrame();
    EXPECT_EQ(shown, 1) << "shown once";
    EXPECT_FALSE(game.renderer->frameUnshown());
    game.engine.tick(1.0 / 60);
    EXPECT_EQ(shown, 1) << "nothing was left to show";
    game.engine.tick(1.0 / 60);
    EXPECT_EQ(shown, 2) << "the frame left unshown went up as the next was drawn";
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(game.renderer->capture(rgba, w, h));
    EXPECT_GT(at(rgba, w, 100, 43).g, 170) << "the frame just drawn, its health bar on it";
    game.runtime.reset();
}

// Leaving out what cannot be seen changes no pixel: the course drawn with and without
// culling, from the gameplay camera and from one looking back over the start, is the
// same picture, its shadows included.
TEST(GlRenderer, LeavingOutWhatCannotBeSeenChangesNoPixel) {
    std::string error;
    std::unique_ptr<app::Window> window = offscreenWindow(error);
    if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
    auto pictures = [&](bool cull, int& shadowVertices, int& sceneVertices) {
        std::vector<std::vector<std::uint8_t>> shots;
        auto runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
        platform::Engine& engine = runtime->engine();
        platform::GlRendererSetup setup;
        setup.cullUnseen = cull;
        platform::GlRenderer* made = addRenderer(engine, *window, setup, error);
        EXPECT_TRUE(made) << error;
        if (!made) return shots;
        runtime->prefs().setInt(state::kCurrentLevel, 1);
        engine.scenes().load("_GamePlay");
        for (int look = 0; look < 2; ++look) {
            if (look == 1) {
                auto& back = engine.createObject("LookingBack");
                back.transform().setPosition({12, 6, 40});
                back.transform().setEulerAngles({15, 160, 0});
                back.addComponent<platform::Camera>().depth = 10;
            }
            for (int i = 0; i < 6; ++i) engine.tick(1.0 / 60);
            std::vector<std::uint8_t> rgba;
            int w = 0, h = 0;
            EXPECT_TRUE(made->capture(rgba, w, h));
            shots.push_back(std::move(rgba));
        }
        shadowVertices = made->stats().shadowVertices;
        sceneVertices = made->stats().sceneVertices;
        runtime.reset();
        return shots;
    };
    int allShadow = 0, allScene = 0, culledShadow = 0, culledScene = 0;
    const auto everything = pictures(false, allShadow, allScene);
    const auto culled = pictures(true, culledShadow, culledScene);
    ASSERT_EQ(everything.size(), 2u);
    ASSERT_EQ(culled.size(), 2u);
    for (std::size_t look = 0; look < 2; ++look) {
        ASSERT_EQ(everything[look].size(), culled[look].size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < culled[look].size(); ++i) differing += everything[look][i] != culled[look][i];
        EXPECT_EQ(differing, 0u) << "view " << look;
    }
    EXPECT_LT(culledScene, allScene / 2) << "looking back, most of the course is behind the eye";
    EXPECT_LT(culledShadow, allShadow / 2) << "the sun's map covers the start only";
}

TEST(GlRenderer, BuildsItsShadersForOpenGlEsAsAPhoneWould) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    app::WindowOptions options;
    options.gles = true;
    options.width = 320;
    options.height = 180;
    std::string error;
    std::unique_ptr<app::Window> window = app::Window::open(options, error);
    if (!window) GTEST_SKIP() << "no OpenGL ES context here: " << error;
    auto runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
    platform::Engine& engine = runtime->engine();
    engine.app().setScreenSize(window->width(), window->height());
    auto made = platform::GlRenderer::create({}, error);
    ASSERT_TRUE(made) << error;
    auto& renderer = static_cast<platform::GlRenderer&>(engine.addSystem(std::move(made)));
    engine.scenes().load("showcase");
    for (int i = 0; i < 3; ++i) engine.tick(1.0 / 60);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.capture(rgba, w, h));
    EXPECT_GT(at(rgba, w, w / 2, 2).b, 150) << "sky at the top";
    runtime.reset();
}

}  // namespace

// Smoothed edges: the same frame drawn with four samples a pixel, or with the edge
// filter the renderer picks on a software driver, differs from the plain one only
// along edges, where it blends the two sides instead of stepping.
TEST(GlRenderer, SmoothedEdgesBlendOnlyWhereTheSceneHasEdges) {
    std::string error;
    std::unique_ptr<app::Window> window = offscreenWindow(error);
    if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;

    auto frame = [&](int samples, bool& smoothed) {
        auto runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
        platform::Engine& engine = runtime->engine();
        platform::GlRendererSetup setup;
        setup.antialiasSamples = samples;
        platform::GlRenderer* made = addRenderer(engine, *window, setup, error);
        EXPECT_TRUE(made) << error;
        if (!made) return std::vector<std::uint8_t>{};
        platform::GlRenderer& renderer = *made;
        engine.scenes().load("showcase");
        for (int i = 0; i < 3; ++i) engine.tick(1.0 / 60);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer.capture(rgba, w, h));
        smoothed = renderer.smoothing();
        return rgba;
    };
    bool plainSmoothed = true;
    const auto plain = frame(1, plainSmoothed);
    EXPECT_FALSE(plainSmoothed);
    for (int samples : {4, platform::GlRendererSetup::kRendererChoosesSmoothing}) {
        SCOPED_TRACE(samples);
        bool smoothed = false;
        const auto smooth = frame(samples, smoothed);
        if (!smoothed) continue;  // a driver without multisampling
        ASSERT_EQ(plain.size(), smooth.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < plain.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int(plain[i + c]) - int(smooth[i + c])) > 8) {
                    ++differing;
                    break;
                }
        const std::size_t pixels = plain.size() / 4;
        EXPECT_GT(differing, pixels / 1000) << "no edge was smoothed";
        EXPECT_LT(differing, pixels / 10) << "more than the edges changed";
    }
}
