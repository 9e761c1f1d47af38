/*
 * Bakes two typefaces into coverage bitmaps and turns UTF-8 strings into glyph quads or painted
 * pixels. load() fills faces_, which everything else reads; until it succeeds, metrics and widths
 * are 0 and paint() leaves a blank buffer. Text runs through decodeUtf8() to code points, then
 * glyphIndex() to slots in the packed table, then layoutLine() to quads, which paint() samples
 * from the bitmap. Layout needs only the font bytes and the packed table, so it outlives
 * releaseBitmaps(), while paint() has to run before it.
 */
#include "platform/render/font_atlas.h"

#include <algorithm>
#include <cmath>

// Private to this file, so no other user of stb_truetype can clash with it. The rectangle
// packer comes first, so the glyph packer uses it instead of its own row-by-row one: the
// glyphs then fill fewer rows of the atlas.
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wconversion"
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/core/file_read.h"

namespace platform {

namespace {

// Printable ASCII and Latin-1: every label the game writes.
constexpr int kFirstAscii = 32, kAsciiCount = 95;
constexpr int kFirstLatin = 160, kLatinCount = 96;

// Slot in the packed table, in the order load() bakes its two ranges: ASCII first, then Latin-1.
// Code point 233 gives 95 + 233 - 160 = 168; anything outside both ranges takes the slot of '?',
// 31.
int glyphIndex(std::uint32_t cp) {
    if (cp >= kFirstAscii && cp < kFirstAscii + kAsciiCount) return static_cast<int>(cp) - kFirstAscii;
    if (cp >= kFirstLatin && cp < kFirstLatin + kLatinCount) return kAsciiCount + static_cast<int>(cp) - kFirstLatin;
    return '?' - kFirstAscii;
}

}  // namespace

std::vector<std::uint32_t> decodeUtf8(std::string_view s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the number of continuation bytes; a stray continuation
        // byte or 0xF8 and above gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07. For C3 A9 that is 3,
        // and (3 << 6) | 0x29 = 233.
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : '?');
        // After a broken sequence only the lead byte is skipped, so a good character right behind
        // it is still decoded.
        i += static_cast<std::size_t>(ok ? extra + 1 : 1);
    }
    return out;
}

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

// All or nothing: a failure with either font empties both faces, so loaded() can judge by face 0
// alone.
bool FontAtlas::load(const std::filesystem::path& regular, const std::filesystem::path& bold, std::string& error) {
    const std::filesystem::path paths[2] = {regular, bold};
    for (int f = 0; f < 2; ++f) {
        Face& face = faces_[static_cast<std::size_t>(f)];
        std::string bytes, why;
        if (readFileGuarded(paths[f], FileLimits::kFont, bytes, why) != FileRead::Read || bytes.empty()) {
            error = "cannot read the font " + paths[f].string() + (why.empty() ? "" : " (" + why + ")");
            faces_ = {};
            return false;
        }
        // stb_truetype keeps a pointer into these bytes, so they must stay in place, unchanged, as
        // long as info is used.
        face.file.assign(bytes.begin(), bytes.end());
        auto info = std::make_shared<stbtt_fontinfo>();
        if (!stbtt_InitFont(info.get(), face.file.data(), stbtt_GetFontOffsetForIndex(face.file.data(), 0))) {
            error = "not a font the game can read: " + paths[f].string();
            faces_ = {};
            return false;
        }
        face.bitmap.assign(static_cast<std::size_t>(kBitmapSize) * kBitmapSize, 0);
        auto packed = std::shared_ptr<stbtt_packedchar[]>(new stbtt_packedchar[kAsciiCount + kLatinCount]);
        stbtt_pack_context ctx{};  // zeroed: a start that fails leaves nothing for the end to free
        // Stride 0 means tightly packed rows; the 2 is padding in texels, which keeps bilinear
        // lookups at a glyph's edge from picking up its neighbour.
        stbtt_PackBegin(&ctx, face.bitmap.data(), kBitmapSize, kBitmapSize, 0, 2, nullptr);
        stbtt_pack_range ranges[2] = {};
        // STBTT_POINT_SIZE makes the size count per em instead of from ascent to descent;
        // layoutLine() relies on that when it scales by size / kBakeSize.
        ranges[0].font_size = STBTT_POINT_SIZE(kBakeSize);
        ranges[0].first_unicode_codepoint_in_range = kFirstAscii;
        ranges[0].num_chars = kAsciiCount;
        ranges[0].chardata_for_range = packed.get();
        ranges[1] = ranges[0];
        ranges[1].first_unicode_codepoint_in_range = kFirstLatin;
        ranges[1].num_chars = kLatinCount;
        ranges[1].chardata_for_range = packed.get() + kAsciiCount;
        const int ok = stbtt_PackFontRanges(&ctx, face.file.data(), 0, ranges, 2);
        // Ends before the result is checked, so the packer's memory is freed on failure too.
        stbtt_PackEnd(&ctx);
        if (!ok) {
            error = "the font " + paths[f].string() + " does not fit its bitmap";
            faces_ = {};
            return false;
        }
        // Keep only the rows the glyphs reach (rounded to 8) instead of the whole square.
        int used = 0;
        for (int i = 0; i < kAsciiCount + kLatinCount; ++i) used = std::max(used, static_cast<int>(packed[i].y1) + 1);
        // If the lowest glyph ends at y1 = 500, used is 501 and 504 rows stay.
        face.rows = std::min(kBitmapSize, (used + 7) / 8 * 8);
        // The width stays kBitmapSize, so this only cuts rows off the end and the uvs remain
        // valid.
        face.bitmap.resize(static_cast<std::size_t>(face.rows) * kBitmapSize);
        face.bitmap.shrink_to_fit();
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(info.get(), &a, &d, &g);
        // Scale for an em of 1: with 2048 units per em, an ascent of 1536 is stored as 0.75.
        const float em = stbtt_ScaleForMappingEmToPixels(info.get(), 1);
        face.ascent = static_cast<float>(a) * em;
        // stb_truetype gives the descent as negative below the baseline; it is kept positive here.
        face.descent = static_cast<float>(-d) * em;
        face.lineGap = static_cast<float>(g) * em;
        face.info = info;
        // Shares ownership with the typed array pointer, so the array is still deleted as its real
        // type.
        face.packed = std::shared_ptr<void>(packed, packed.get());
        face.data = face.file.data();
    }
    return true;
}

void FontAtlas::releaseBitmaps() {
    for (Face& face : faces_) {
        face.bitmap.clear();
        face.bitmap.shrink_to_fit();
        face.rows = 0;
    }
}

// Line metrics come from the regular face for bold text too, so both share one line spacing.
float FontAtlas::ascent(float size) const { return faces_[0].ascent * size; }
float FontAtlas::descent(float size) const { return faces_[0].descent * size; }
float FontAtlas::lineHeight(float size) const {
    return (faces_[0].ascent + faces_[0].descent + faces_[0].lineGap) * size;
}

// The pen moves in baked pixels and is scaled on output. Quads are appended to `out` without
// clearing it; a null `out` only measures.
float FontAtlas::layoutLine(std::string_view utf8, int faceIndex, float size, std::vector<GlyphQuad>* out) const {
    const Face& face = faces_[static_cast<std::size_t>(std::clamp(faceIndex, 0, 1))];
    if (!face.data) return 0;
    auto* info = static_cast<const stbtt_fontinfo*>(face.info.get());
    auto* packed = static_cast<const stbtt_packedchar*>(face.packed.get());
    const float scale = size / kBakeSize;
    const float kernScale = stbtt_ScaleForMappingEmToPixels(info, size);
    float x = 0, y = 0;  // in baked pixels
    std::uint32_t prev = 0;
    for (std::uint32_t cp : decodeUtf8(utf8)) {
        // Kerning comes in font units: kernScale takes it to output size, and dividing by scale
        // brings it back to baked pixels. At size 28 with 2048 units per em, -128 becomes -1.75,
        // then -3.5.
        if (prev)
            x += static_cast<float>(stbtt_GetCodepointKernAdvance(info, static_cast<int>(prev), static_cast<int>(cp))) *
                 kernScale / scale;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed, kBitmapSize, kBitmapSize, glyphIndex(cp), &x, &y, &q, 0);
        // A space moves the pen but has no quad. stb's y points down, so y is negated and swapped;
        // the uvs are not, so uvMin.y belongs to max.y.
        if (out && q.x1 > q.x0)
            out->push_back({{q.x0 * scale, -q.y1 * scale}, {q.x1 * scale, -q.y0 * scale}, {q.s0, q.t0}, {q.s1, q.t1}});
        prev = cp;
    }
    return x * scale;
}

// Works backwards from pixels to texels. `cy` counts up from the buffer's bottom edge, and `face`
// must be 0 or 1.
void FontAtlas::paint(std::string_view utf8, int face, float pixelHeight, float cx, float cy, int w, int h,
                      std::vector<float>& coverage) const {
    coverage.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    if (!loaded()) return;
    std::vector<GlyphQuad> quads;
    const float width = layoutLine(utf8, face, pixelHeight, &quads);
    // Centre the capitals: ascent without the internal leading reads as centred.
    const float capHalf = ascent(pixelHeight) * 0.36f;
    const float ox = cx - width / 2, oy = cy - capHalf;
    const auto& bmp = bitmap(face);
    auto sample = [&](float u, float v) {
        // Texel centres lie at halves: 10.5 texels across becomes 10 with no blend.
        const float fx = u * kBitmapSize - 0.5f, fy = v * kBitmapSize - 0.5f;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
        auto at = [&](int x, int y) {
            // After releaseBitmaps() rows is 0, so this returns before the empty bitmap is
            // indexed.
            if (x < 0 || y < 0 || x >= kBitmapSize || y >= rows(face)) return 0.0f;
            return static_cast<float>(bmp[static_cast<std::size_t>(y) * kBitmapSize + static_cast<std::size_t>(x)]) /
                   255.0f;
        };
        return (at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx) * (1 - ty) +
               (at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx) * ty;
    };
    for (const GlyphQuad& g : quads) {
        const int px0 = std::max(0, static_cast<int>(std::floor(ox + g.min.x)));
        const int px1 = std::min(w - 1, static_cast<int>(std::ceil(ox + g.max.x)));
        const int py0 = std::max(0, static_cast<int>(std::floor(oy + g.min.y)));
        const int py1 = std::min(h - 1, static_cast<int>(std::ceil(oy + g.max.y)));
        for (int py = py0; py <= py1; ++py)
            for (int px = px0; px <= px1; ++px) {
                const float lx = (static_cast<float>(px) + 0.5f - ox - g.min.x) / (g.max.x - g.min.x);
                const float ly = (static_cast<float>(py) + 0.5f - oy - g.min.y) / (g.max.y - g.min.y);
                // The pixel box was rounded outwards, so centres beyond the quad are dropped here.
                if (lx < 0 || lx > 1 || ly < 0 || ly > 1) continue;
                const float u = g.uvMin.x + (g.uvMax.x - g.uvMin.x) * lx;
                const float v = g.uvMax.y + (g.uvMin.y - g.uvMax.y) * ly;
                // Text y points up but rows run from the top: py = 0 lands in row h - 1.
                float& c = coverage[static_cast<std::size_t>(h - 1 - py) * static_cast<std::size_t>(w) +
                                    static_cast<std::size_t>(px)];
                // Boxes of neighbouring glyphs can overlap; the maximum keeps one's empty corner
                // from erasing the other and coverage from passing 1.
                c = std::max(c, sample(u, v));
            }
    }
}

}  // namespace platform
