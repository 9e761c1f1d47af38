/*
 * Turns the UI elements of the engine into one list of textured triangles, all sampling the same
 * atlas. Each build starts afresh, adds the shade of an open dialog first, then walks the elements
 * in the order uiLayers gives, so later ones lie later in the list. Images become one quad; labels
 * are wrapped into lines and become one quad a glyph. Beside the vertices it records which range
 * belongs to which element.
 */
#include "platform/render/ui_draw_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/render/font_atlas.h"
#include "platform/render/ui_atlas.h"
#include "platform/ui/draw_order.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layers.h"

namespace platform {

namespace {

Vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

float methodCode(FillMethod m) {
    switch (m) {
        case FillMethod::Horizontal:
            return 1;
        case FillMethod::Vertical:
            return 2;
        case FillMethod::Radial:
            return 3;
        case FillMethod::None:
            return 0;
    }
    // Reached only by a value outside the enum.
    return 0;
}

// Splits a text into lines that fit `width`, breaking at spaces and at '\n'.
std::vector<std::string> wrap(const std::string& text, const FontAtlas& fonts, int face, float size, float width) {
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    std::string paragraph;
    // A blank line stays as an empty line, but a '\n' at the very end adds none. Reading word by
    // word turns runs of spaces into one and drops those at the ends.
    while (std::getline(paragraphs, paragraph)) {
        std::string current;
        std::istringstream words(paragraph);
        std::string word;
        while (words >> word) {
            const std::string tryLine = current.empty() ? word : fmt::format("{} {}", current, word);
            // A word wider than `width` gets a line to itself, as nothing is broken while the line
            // is empty. A width of 0 or less turns wrapping off.
            if (!current.empty() && width > 0 && fonts.layoutLine(tryLine, face, size, nullptr) > width) {
                lines.push_back(current);
                current = word;
            } else {
                current = tryLine;
            }
        }
        lines.push_back(current);
    }
    // The caller takes one from the number of lines, so there must be at least one.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

}  // namespace

void UiDrawList::quad(const Mat4& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, const Vec4& color, Vec2 fill,
                      float glyph) {
    // uv v runs from the top of the picture; y runs up. Each corner keeps its w so that
    // pictures on a turned element in perspective are not sheared along the diagonal.
    auto corner = [&](float x, float y, Vec2 uv, Vec2 local) {
        const Vec4 p = RectTransform::project(m, {x, y});
        return UiVertex{Vec2(p), uv, color, local, fill, p.w, glyph};
    };
    // The third argument is the place in the atlas, with v flipped against y; the fourth is the
    // place within the element, from (0, 0) at bottom left to (1, 1) at top right, against which a
    // partial fill can be measured.
    const UiVertex bl = corner(lo.x, lo.y, {uvLo.x, uvHi.y}, {0, 0});
    const UiVertex tl = corner(lo.x, hi.y, {uvLo.x, uvLo.y}, {0, 1});
    const UiVertex tr = corner(hi.x, hi.y, {uvHi.x, uvLo.y}, {1, 1});
    const UiVertex br = corner(hi.x, lo.y, {uvHi.x, uvHi.y}, {1, 0});
    // Two triangles sharing the diagonal from bottom left to top right, six vertices in all; build
    // relies on that number when it records an image.
    vertices_.insert(vertices_.end(), {bl, tl, tr, bl, tr, br});
}

void UiDrawList::build(const Engine& engine, const UiAtlas& atlas, const FontAtlas& fonts, const Log* log) {
    // The names in reported_ are not cleared here, so a missing picture is not warned about again
    // at each build.
    vertices_.clear();
    drawn_.clear();
    elements_ = 0;
    const UiLayers layers = uiLayers(engine);
    if (layers.modal) {
        // The open dialog's shade dims the world and keeps the display under it out.
        const Mat4 screen = Mat4(1.0f);
        const Vec2 size(static_cast<float>(engine.app().screenWidth()),
                        static_cast<float>(engine.app().screenHeight()));
        // Fill {0, 1} means no fill method and the full amount. The shade belongs to no element,
        // so it counts in elements_ but has no entry in drawn_.
        quad(screen, {0, 0}, size, atlas.white().uvMin, atlas.white().uvMax, toVec4(layers.modal->shade), {0, 1});
        ++elements_;
    }
    for (std::size_t i = 0; i < layers.elements.size(); ++i) {
        {
            Graphic* g = layers.elements[i];
            const Canvas* canvas = layers.canvases[i];
            auto* rect = g->getComponent<RectTransform>();
            if (!rect || g->color.a <= 0) continue;
            // Only a canvas in depth can put an element behind the eye.
            if (canvas->perspective > 0 && !rect->inFrontOfEye()) continue;
            if (g->hideBackFace && !rect->facesViewer()) continue;
            const Mat4 m = rect->localToScreen();
            const Vec2 size = rect->rectSize();
            // The pivot is the origin of the element's own space: size (200, 100) with pivot (0.5,
            // 0.5) runs from (-100, -50) to (100, 50).
            const Vec2 lo = -rect->pivot * size, hi = lo + size;
            if (auto* image = dynamic_cast<FillImage*>(g)) {
                const AtlasRegion* region = &atlas.white();
                if (!image->picture.empty()) {
                    if (const AtlasRegion* r = atlas.picture(image->picture))
                        region = r;
                    else if (log && reported_.insert(image->picture).second)
                        log->warn("{}: no picture \"{}\" in the picture set; drawing its colour", g->object().path(),
                                  image->picture);
                }
                const float amount = std::clamp(image->fillAmount(), 0.0f, 1.0f);
                const float method = methodCode(image->method());
                // An empty bar draws nothing; without a fill method the amount does not matter.
                if (method != 0 && amount <= 0) continue;
                // Recorded before the quad is added, while the vertex count is still the index of
                // its first vertex.
                drawn_.push_back({g, vertices_.size(), 6});
                quad(m, lo, hi, region->uvMin, region->uvMax, toVec4(g->color), {method, amount});
                ++elements_;
            } else if (auto* label = dynamic_cast<TextLabel*>(g)) {
                if (!fonts.loaded() || label->text.empty()) continue;
                const int face = label->bold ? 1 : 0;
                const float fs = label->fontSize;
                const auto lines = wrap(label->text, fonts, face, fs, hi.x - lo.x);
                const float lineH = fonts.lineHeight(fs);
                // Lines sit centred as a block; the first baseline is one ascent below its top.
                const float blockH =
                    lineH * static_cast<float>(lines.size() - 1) + fonts.ascent(fs) + fonts.descent(fs);
                // With line height 24, ascent 16, descent 4 and two lines, the block is 44 high.
                // In a rect from -50 to 50 the baselines are 6 and -18, so the text reaches from
                // 22 down to -22.
                float baseline = (lo.y + hi.y) / 2 + blockH / 2 - fonts.ascent(fs);
                std::vector<GlyphQuad> glyphs;
                const std::size_t first = vertices_.size();
                // Channel 0 becomes 1 and channel 1 becomes 2, so neither face's glyphs carry a 0.
                const auto channel = static_cast<float>(1 + UiAtlas::glyphChannel(face));
                for (const std::string& ln : lines) {
                    glyphs.clear();
                    const float w = fonts.layoutLine(ln, face, fs, &glyphs);
                    // Any alignment other than "left" or "right" centres the line.
                    float x = label->alignment == "left"    ? lo.x
                              : label->alignment == "right" ? hi.x - w
                                                            : (lo.x + hi.x - w) / 2;
                    for (const GlyphQuad& q : glyphs)
                        quad(m, {x + q.min.x, baseline + q.min.y}, {x + q.max.x, baseline + q.max.y},
                             atlas.glyphUv(q.uvMin), atlas.glyphUv(q.uvMax), toVec4(g->color), {0, 1}, channel);
                    baseline -= lineH;
                }
                // The range starts where the vertices ended before the first line, so it covers
                // the glyphs of all lines together.
                drawn_.push_back({g, first, vertices_.size() - first});
                ++elements_;
            }
        }
    }
}

}  // namespace platform
