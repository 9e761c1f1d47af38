#pragma once
// What the UI looks like this frame, as triangles in screen pixels (origin at the
// bottom-left): canvases by sort order, elements in drawing order (hierarchy order, or
// back to front under a perspective), each image a
// quad through its RectTransform (so turned rectangles come out turned), each text a
// run of glyph quads. Built without GL, so tests can read it.
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class Engine;
class FontAtlas;
class Graphic;
class Log;
class UiAtlas;

struct UiVertex {
    Vec2 position;    // screen pixels
    Vec2 uv;          // atlas, v from the top
    Vec4 color;       // straight alpha
    Vec2 local;       // 0..1 across the image's rectangle, for fills
    Vec2 fill;        // method (0 none, 1 horizontal, 2 vertical, 3 radial), amount in [0, 1]
    float w = 1;      // the perspective's divisor at this corner; 1 on a flat canvas
    float glyph = 0;  // 0 a picture; 1 + the atlas channel that holds a glyph's coverage
};

class UiDrawList {
public:
    // One element as drawn: its run of `vertices()`.
    struct Drawn {
        const Graphic* graphic;
        std::size_t firstVertex, vertexCount;
    };

    void build(const Engine& engine, const UiAtlas& atlas, const FontAtlas& fonts, const Log* log);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    // The elements drawn, bottom first, so a layout can be judged by what the player sees
    // (a text's glyphs rather than its box).
    const std::vector<Drawn>& drawn() const { return drawn_; }
    // How many elements were drawn; for the renderer's figures.
    int elements() const { return elements_; }

private:
    void quad(const Mat4& toScreen, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, const Vec4& color, Vec2 fill,
              float glyph = 0);

    std::vector<UiVertex> vertices_;
    std::vector<Drawn> drawn_;
    std::set<std::string, std::less<>> reported_;
    int elements_ = 0;
};

}  // namespace platform
