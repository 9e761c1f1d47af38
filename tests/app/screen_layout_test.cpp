// The screens on the screens a player may have, from 4:3 to 21:9 and a 2400 × 1080
// phone: how a canvas follows the screen's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/content/scene_files.h"
#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/test_runtime.h"

namespace {

const std::pair<int, int> kSizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {2400, 1080}, {3440, 1440}};

}  // namespace

TEST(ScreenLayout, AnExpandingCanvasKeepsTheWholeReferenceAreaOnTheScreen) {
    test::TestRuntime rt;
    rt.loadScene(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas", "referenceResolution": [1280, 720], "screenMatchMode": "expand"}]}]})");
    auto& canvas = rt.component<platform::Canvas>("Canvas");
    for (auto [w, h] : kSizes) {
        rt.engine().app().setScreenSize(w, h);
        const platform::Vec2 size = canvas.canvasSize();
        EXPECT_GE(size.x, 1280 - 1e-3f) << w << "x" << h;
        EXPECT_GE(size.y, 720 - 1e-3f) << w << "x" << h;
        // The extra room goes to one side only.
        EXPECT_NEAR(std::min(size.x / 1280, size.y / 720), 1, 1e-5f) << w << "x" << h;
    }
    // A way of scaling the canvas does not know is refused, naming those it knows.
    std::string error, text = R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas", "screenMatchMode": "stretch"}]}]})";
    const auto doc = platform::parseSceneText(text, "stretch.json", error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_FALSE(rt.runtime().sceneFiles().buildScene(rt.engine(), doc, "stretch.json", "stretch", error));
    EXPECT_NE(error.find("\"matchWidthOrHeight\" or \"expand\""), std::string::npos) << error;
}
