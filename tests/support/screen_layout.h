#pragma once
// What the player sees of the UI on one screen and where a touch lands there, judged by
// the rules every screen keeps at every size: two buttons never take touches at the
// same place, nothing swallows part of a button, a text stays on its panel (the panel's
// picture as painted, rounded corners and all) and on the screen and lies over no
// button but its own. It reads the real draw list (texts as laid out in glyphs) and the
// same hit rule as the pointer (`uiLayers`, receivers), with no window.
#include <string>
#include <vector>

namespace platform {
class Engine;
class SceneObject;
}  // namespace platform

namespace test {

// A rectangle on the screen in pixels, origin at the bottom-left.
struct ScreenBox {
    float x0, y0, x1, y1;
};

// The faults of the UI as it stands this frame, one line each, naming the elements.
std::vector<std::string> layoutFaults(platform::Engine& engine);

// What of the UI lies over `area`: the elements drawn there and the buttons that take
// touches there, by path.
std::vector<std::string> uiOver(platform::Engine& engine, const ScreenBox& area);

// Where `object`'s meshes and those below it fall on the screen through the main
// camera: the rectangle round their corners.
ScreenBox projectedBounds(const platform::Engine& engine, platform::SceneObject& object);

}  // namespace test
