#pragma once
// Pictures defined as data: a list of simple shapes in a unit square (origin at the
// bottom-left, y up), painted in order and rasterised once at start. The game's
// buttons, icons and bars come from such a set; nothing is loaded from disk.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class FontAtlas;

struct Shape {
    enum class Kind { Circle, Ring, Rect, Polygon, Line, Text };
    Kind kind = Kind::Rect;
    Color color;
    // Circle/Ring: centre a, radius r (ring: thickness w). Rect: corners a..b, corner
    // radius r. Line: a..b, width w. Text: centre a, height r.
    Vec2 a{0, 0}, b{1, 1};
    float r = 0, w = 0;
    std::vector<Vec2> points;  // Polygon, even-odd
    std::string text;
    bool bold = true;
    // Only the part inside this box is painted.
    Vec2 clipMin{0, 0}, clipMax{1, 1};
};

struct PictureDef {
    std::string name;
    int size = 128;  // square, in pixels
    std::vector<Shape> shapes;
};

// Shape builders, so a picture set reads as a list.
Shape circle(Vec2 c, float r, Color color);
Shape ring(Vec2 c, float r, float thickness, Color color);
Shape rect(Vec2 lo, Vec2 hi, Color color, float cornerRadius = 0);
Shape polygon(std::vector<Vec2> points, Color color);
Shape line(Vec2 a, Vec2 b, float width, Color color);
Shape text(Vec2 centre, float height, std::string s, Color color, bool bold = true);
Shape clipped(Shape s, Vec2 lo, Vec2 hi);

struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, premultiplied alpha
};

// Paints a picture with 4x4 samples per pixel. `fonts` paints Text shapes (none
// without it).
Bitmap rasterise(const PictureDef& def, const FontAtlas* fonts);

}  // namespace platform
