#pragma once
// One texture for everything the UI draws: both typefaces' glyphs, every picture of
// the set, and a white patch for plain rectangles, so a whole HUD is one draw call.
// Rows from the top, only as tall as its contents. Pictures are premultiplied RGBA;
// a glyph is only coverage, so the two faces share their texels, the regular face's
// coverage in red and the bold face's in green (`glyphChannel`), which keeps the
// fonts to a quarter of what a texel each would take. No GL here.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/font_atlas.h"
#include "platform/render/picture.h"

namespace platform {

struct AtlasRegion {
    Vec2 uvMin{0, 0}, uvMax{0, 0};  // v from the top
};

class UiAtlas {
public:
    static constexpr int kWidth = FontAtlas::kBitmapSize;
    static constexpr int kMaxHeight = 2048;

    // Bakes the fonts (when loaded) and rasterises every picture; pictures that do not
    // fit are left out and named in `overflow`.
    void build(const FontAtlas& fonts, const std::vector<PictureDef>& pictures,
               std::vector<std::string>* overflow = nullptr);

    // The same atlas, read from `cacheDir` when it holds one baked from these very fonts
    // and pictures by a build with the same `salt` (the program's identity, so a changed
    // rasteriser never reads an old bake); otherwise built and written there for next
    // time. A cache file that is damaged, torn or of other contents is never used.
    // True when the atlas came from the cache; `problem` says why a cache could not be
    // written.
    bool buildCached(const FontAtlas& fonts, const std::vector<PictureDef>& pictures,
                     const std::filesystem::path& cacheDir, std::string_view salt, std::vector<std::string>* overflow,
                     std::string* problem = nullptr);

    int width() const { return kWidth; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Frees the pixels once they are in a texture; the regions stay.
    void releasePixels();
    // Null for a picture the set does not have.
    const AtlasRegion* picture(std::string_view name) const;
    const AtlasRegion& white() const { return white_; }
    // Maps a glyph's uv in its face's bitmap into the atlas.
    Vec2 glyphUv(Vec2 uv) const;
    // The channel holding a face's coverage: 0 red, 1 green.
    static int glyphChannel(int face) { return face; }
    std::vector<std::string> pictureNames() const;

private:
    std::string serialise(std::uint64_t key, const std::vector<std::string>& overflow) const;
    bool deserialise(const std::string& bytes, std::uint64_t key, std::vector<std::string>& overflow);

    std::vector<std::uint8_t> pixels_;
    int height_ = 0;
    std::map<std::string, AtlasRegion, std::less<>> pictures_;
    AtlasRegion white_;
};

}  // namespace platform
