/*
 * Describes flat pictures as lists of shapes and turns them into bitmaps. The builders only fill
 * in a Shape; rasterise() does the work, taking the shapes in list order so later ones cover
 * earlier ones. For each shape bounds() narrows the pixels to visit, inside() tests sample points
 * in them, and blend() mixes the covered share into a float buffer. Text takes its coverage from
 * the font atlas instead. The buffer becomes bytes only at the end.
 */
#include "platform/render/picture.h"

#include <algorithm>
#include <cmath>

#include "platform/render/font_atlas.h"

namespace platform {

Shape circle(Vec2 c, float r, Color color) {
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.a = c;
    s.r = r;
    s.color = color;
    return s;
}

// r is the outer radius; the band grows inward from it by thickness.
Shape ring(Vec2 c, float r, float thickness, Color color) {
    Shape s = circle(c, r, color);
    s.kind = Shape::Kind::Ring;
    s.w = thickness;
    return s;
}

Shape rect(Vec2 lo, Vec2 hi, Color color, float cornerRadius) {
    Shape s;
    s.kind = Shape::Kind::Rect;
    s.a = lo;
    s.b = hi;
    s.r = cornerRadius;
    s.color = color;
    return s;
}

Shape polygon(std::vector<Vec2> points, Color color) {
    Shape s;
    s.kind = Shape::Kind::Polygon;
    s.points = std::move(points);
    s.color = color;
    return s;
}

Shape line(Vec2 a, Vec2 b, float width, Color color) {
    Shape s;
    s.kind = Shape::Kind::Line;
    s.a = a;
    s.b = b;
    s.w = width;
    s.color = color;
    return s;
}

Shape text(Vec2 centre, float height, std::string str, Color color, bool bold) {
    Shape s;
    s.kind = Shape::Kind::Text;
    s.a = centre;
    s.r = height;
    s.text = std::move(str);
    s.color = color;
    s.bold = bold;
    return s;
}

// Replaces any clip box set earlier; two calls do not intersect their boxes.
Shape clipped(Shape s, Vec2 lo, Vec2 hi) {
    s.clipMin = lo;
    s.clipMax = hi;
    return s;
}

namespace {

bool insidePolygon(const std::vector<Vec2>& pts, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2 a = pts[i], b = pts[j];
        // Counts the edges crossed by a ray going right from p. One end must be strictly above p
        // and the other not, so a corner shared by two edges is not counted twice, and a level
        // edge is skipped before the division by b.y - a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

bool inside(const Shape& s, Vec2 p) {
    if (p.x < s.clipMin.x || p.y < s.clipMin.y || p.x > s.clipMax.x || p.y > s.clipMax.y) return false;
    switch (s.kind) {
        case Shape::Kind::Circle:
            return glm::length(p - s.a) <= s.r;
        case Shape::Kind::Ring: {
            const float d = glm::length(p - s.a);
            return d <= s.r && d >= s.r - s.w;
        }
        case Shape::Kind::Rect: {
            // The two corners may come in any order.
            const Vec2 lo = glm::min(s.a, s.b), hi = glm::max(s.a, s.b);
            if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) return false;
            // The radius is capped at half the shorter side, so a 0.4 by 0.2 rectangle asking for
            // 0.5 gets 0.1 and fully round ends. It also keeps the clamp limits below in order.
            const float r = std::min({s.r, (hi.x - lo.x) / 2, (hi.y - lo.y) / 2});
            // c is the nearest point of the rectangle shrunk by r. Only near a corner do both axes
            // differ from p, which is what rounds it.
            const Vec2 c = glm::clamp(p, lo + r, hi - r);
            return glm::length(p - c) <= r || r <= 0;
        }
        case Shape::Kind::Polygon:
            return s.points.size() >= 3 && insidePolygon(s.points, p);
        case Shape::Kind::Line: {
            const Vec2 d = s.b - s.a;
            const float len2 = glm::dot(d, d);
            // t is the nearest place along the segment, held between its ends, so lines get round
            // caps. A line of zero length becomes a dot of radius w / 2.
            const float t = len2 > 0 ? std::clamp(glm::dot(p - s.a, d) / len2, 0.0f, 1.0f) : 0.0f;
            return glm::length(p - (s.a + d * t)) <= s.w / 2;
        }
        case Shape::Kind::Text:
            return false;
    }
    return false;
}

// The part of the unit square a shape can touch.
void bounds(const Shape& s, Vec2& lo, Vec2& hi) {
    // The box may be larger than the shape but must not be smaller, because pixels outside it are
    // not sampled.
    switch (s.kind) {
        case Shape::Kind::Circle:
        case Shape::Kind::Ring:
            lo = s.a - s.r;
            hi = s.a + s.r;
            break;
        case Shape::Kind::Rect:
            lo = glm::min(s.a, s.b);
            hi = glm::max(s.a, s.b);
            break;
        case Shape::Kind::Line:
            // Half the width is added on both axes to make room for the round caps at any slope.
            lo = glm::min(s.a, s.b) - s.w / 2;
            hi = glm::max(s.a, s.b) + s.w / 2;
            break;
        case Shape::Kind::Polygon:
            lo = Vec2(1e9f);
            hi = Vec2(-1e9f);
            for (Vec2 p : s.points) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            break;
        case Shape::Kind::Text:
            lo = Vec2(0);
            hi = Vec2(1);
            break;
    }
    lo = glm::max(lo, s.clipMin);
    hi = glm::min(hi, s.clipMax);
}

void blend(float* dst, const Color& c, float coverage) {
    // Premultiplied "over".
    const float a = c.a * coverage;
    // dst already holds premultiplied colour while c does not, so only c is multiplied by a.
    // Opaque white at coverage 0.5 over an empty pixel gives 0.5 in all four channels.
    dst[0] = c.r * a + dst[0] * (1 - a);
    dst[1] = c.g * a + dst[1] * (1 - a);
    dst[2] = c.b * a + dst[2] * (1 - a);
    dst[3] = a + dst[3] * (1 - a);
}

}  // namespace

Bitmap rasterise(const PictureDef& def, const FontAtlas* fonts) {
    const int n = std::max(1, def.size);
    std::vector<float> px(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4, 0.0f);
    constexpr int kSamples = 4;
    std::vector<float> cover;
    for (const Shape& s : def.shapes) {
        if (s.kind == Shape::Kind::Text) {
            if (!fonts) continue;
            fonts->paint(s.text, s.bold ? 1 : 0, s.r * static_cast<float>(n), s.a.x * static_cast<float>(n),
                         s.a.y * static_cast<float>(n), n, n, cover);
            // cover is read as one value per pixel in the same order as px, hence the step of 4
            // floats.
            for (std::size_t i = 0; i < cover.size(); ++i)
                if (cover[i] > 0) blend(&px[i * 4], s.color, cover[i]);
            continue;
        }
        Vec2 lo(0), hi(1);
        bounds(s, lo, hi);
        const float fn = static_cast<float>(n);
        // Rounding outward keeps partly covered edge pixels, and the limits keep the indices
        // within the bitmap. With n = 128, a span from 0.25 to 0.75 visits columns 32 to 96.
        const int x0 = std::max(0, static_cast<int>(std::floor(lo.x * fn))),
                  x1 = std::min(n - 1, static_cast<int>(std::ceil(hi.x * fn)));
        const int y0 = std::max(0, static_cast<int>(std::floor(lo.y * fn))),
                  y1 = std::min(n - 1, static_cast<int>(std::ceil(hi.y * fn)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis,
                        // then are scaled to the unit square.
                        const Vec2 p((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) /
                                         static_cast<float>(n),
                                     (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) /
                                         static_cast<float>(n));
                        hits += inside(s, p) ? 1 : 0;
                    }
                if (hits == 0) continue;
                // Row 0 of the bitmap is the picture's top.
                const std::size_t i =
                    (static_cast<std::size_t>(n - 1 - y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)) *
                    4;
                // Coverage is the share of the 16 samples that hit: 8 hits give 0.5.
                blend(&px[i], s.color, static_cast<float>(hits) / (kSamples * kSamples));
            }
    }
    Bitmap out;
    out.width = out.height = n;
    out.rgba.resize(px.size());
    // Rounding happens once, after all blending, so errors do not build up over stacked shapes. A
    // value of 0.5 becomes 127.5 and rounds to 128.
    for (std::size_t i = 0; i < px.size(); ++i)
        out.rgba[i] = static_cast<std::uint8_t>(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255.0f));
    return out;
}

}  // namespace platform
