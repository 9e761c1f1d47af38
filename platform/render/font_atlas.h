#pragma once
// The game's two typefaces (DejaVu Sans and its bold), baked once into coverage
// bitmaps, with the metrics that lay out a UI text. No GL here: the renderer copies
// the bitmaps into its atlas.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct GlyphQuad {
    Vec2 min, max;      // in text units: origin on the baseline, y up
    Vec2 uvMin, uvMax;  // in the font's bitmap, 0..1, v from the top
};

class FontAtlas {
public:
    static constexpr float kBakeSize = 56;  // pixels per em of the baked bitmap
    // Glyphs are packed into a square this size; the bitmap keeps only the rows used.
    static constexpr int kBitmapSize = 1024;

    // Loads and bakes both faces; false with `error` when a file is missing.
    bool load(const std::filesystem::path& regular, const std::filesystem::path& bold, std::string& error);
    bool loaded() const { return faces_[0].data != nullptr; }

    // Coverage of face 0 (regular) or 1 (bold), kBitmapSize wide and rows(face) high,
    // rows from the top; glyph uvs are in the kBitmapSize square it was packed in.
    const std::vector<std::uint8_t>& bitmap(int face) const { return faces_[static_cast<std::size_t>(face)].bitmap; }
    int rows(int face) const { return faces_[static_cast<std::size_t>(face)].rows; }
    // The fonts' own bytes, for a cache of what is baked from them.
    const std::vector<std::uint8_t>& fileBytes(int face) const { return faces_[static_cast<std::size_t>(face)].file; }
    // Frees the coverage bitmaps once they are in a texture; layout goes on working,
    // paint() paints nothing after.
    void releaseBitmaps();

    // Glyph quads of one line at `size` units per em, starting at x = 0 on the baseline;
    // returns the advance width.
    float layoutLine(std::string_view utf8, int face, float size, std::vector<GlyphQuad>* out) const;
    float ascent(float size) const;   // above the baseline, positive
    float descent(float size) const;  // below the baseline, positive
    float lineHeight(float size) const;

    // Coverage of `utf8` painted at `pixelHeight` with its centre at (cx, cy) into a
    // w x h buffer, rows from the top; for pictures with letters on them.
    void paint(std::string_view utf8, int face, float pixelHeight, float cx, float cy, int w, int h,
               std::vector<float>& coverage) const;

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

private:
    struct Face {
        std::vector<std::uint8_t> file;
        const std::uint8_t* data = nullptr;
        std::vector<std::uint8_t> bitmap;
        int rows = 0;
        std::shared_ptr<void> info;                  // stbtt_fontinfo
        std::shared_ptr<void> packed;                // stbtt_packedchar per code point
        float ascent = 0, descent = 0, lineGap = 0;  // per em
    };
    std::array<Face, 2> faces_;
};

// Decodes UTF-8 into code points; bad bytes read as '?'.
std::vector<std::uint32_t> decodeUtf8(std::string_view s);

}  // namespace platform
