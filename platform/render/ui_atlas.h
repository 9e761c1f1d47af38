#pragma once
// One texture for everything the UI draws: both typefaces' glyphs, every picture of
// the set, and a white patch for plain rectangles, so a whole HUD is one draw call.
// Premultiplied RGBA, rows from the top. No GL here.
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
    static constexpr int kSize = 2048;

    // Bakes the fonts (when loaded) and rasterises every picture; pictures that do not
    // fit are left out and named in `overflow`.
    void build(const FontAtlas& fonts, const std::vector<PictureDef>& pictures,
               std::vector<std::string>* overflow = nullptr);

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Null for a picture the set does not have.
    const AtlasRegion* picture(std::string_view name) const;
    const AtlasRegion& white() const { return white_; }
    // Maps a glyph's uv in its face's bitmap into the atlas.
    Vec2 glyphUv(int face, Vec2 uv) const;
    std::vector<std::string> pictureNames() const;

private:
    std::vector<std::uint8_t> pixels_;
    std::map<std::string, AtlasRegion, std::less<>> pictures_;
    AtlasRegion white_;
};

}  // namespace platform
