// The garage's 360 view drawn as the player sees it: wherever the orbit stands round
// the car, the frame shows the car in its hall, never the inside of a wall or a black
// screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/runtime.h"
#include "app/window.h"
#include "builder/pictures.h"
#include "controls/camRot.h"
#include "garage/Store.h"
#include "platform/core/engine.h"
#include "platform/render/gl_renderer.h"

namespace {

// A pixel darker than this luminance (of 1, on the picture's own values) reads as black:
// the hall's dark floor and walls stay above it, a wall seen from inside and the empty
// dark behind the hall fall below.
constexpr double kNearBlack = 0.06;

double nearBlackShare(const std::vector<std::uint8_t>& rgba) {
    std::size_t dark = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const double y = (0.2126 * rgba[i] + 0.7152 * rgba[i + 1] + 0.0722 * rgba[i + 2]) / 255;
        dark += y < kNearBlack ? 1 : 0;
    }
    return static_cast<double>(dark) / static_cast<double>(rgba.size() / 4);
}

// In the GlRenderer suite: it opens a GL context, which the sanitizer run treats apart.
TEST(GlRenderer, TheGaragesFreeLookShowsTheCarAllTheWayRound) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    std::string error;
    std::unique_ptr<app::Window> window = app::Window::open({}, error);
    if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
    auto runtime = std::make_unique<app::Runtime>(app::RuntimeOptions{});
    platform::Engine& engine = runtime->engine();
    engine.app().setScreenSize(window->width(), window->height());
    platform::GlRendererSetup setup;
    setup.pictures = builder::gamePictures();
    auto made = platform::GlRenderer::create(setup, error);
    ASSERT_TRUE(made) << error;
    auto& renderer = static_cast<platform::GlRenderer&>(engine.addSystem(std::move(made)));
    constexpr double kFrame = 1.0 / 30;
    engine.scenes().load("_Store");
    for (int i = 0; i < 6; ++i) engine.tick(kFrame);
    platform::SceneObject* garage = engine.findByName("Garage");
    ASSERT_NE(garage, nullptr);
    Store& store = *garage->getComponent<Store>();
    store.StartGame();
    engine.tick(kFrame);
    store.switchCamera();
    engine.tick(kFrame);
    camRot& orbit = *store.cmr;

    // At the pitch and distance the view opens with, and at both ends of its pitch with
    // the camera as far out as the zoom lets it.
    struct Case {
        float pitch, distance;
    };
    for (Case c : {Case{orbit.pitch(), orbit.distance()}, Case{static_cast<float>(orbit.yMinLimit), orbit.distanceMax},
                   Case{static_cast<float>(orbit.yMaxLimit), orbit.distanceMax}}) {
        for (int step = 0; step < 36; ++step) {
            orbit.setOrbit(10.0f * static_cast<float>(step), c.pitch, c.distance);
            // Two frames: on a software driver the shadows are a frame old.
            engine.tick(kFrame);
            engine.tick(kFrame);
            std::vector<std::uint8_t> rgba;
            int w = 0, h = 0;
            ASSERT_TRUE(renderer.capture(rgba, w, h));
            const double share = nearBlackShare(rgba);
            EXPECT_LE(share, 0.5) << "pitch " << c.pitch << ", " << c.distance << " m out, yaw " << orbit.yaw();
        }
    }
    runtime.reset();
}

}  // namespace
