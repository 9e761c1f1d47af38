#include "platform/render/ui_atlas.h"

#include <algorithm>

namespace platform {

namespace {
constexpr int kFontRows = FontAtlas::kBitmapSize;  // both faces side by side on top
constexpr int kPad = 2;
}  // namespace

void UiAtlas::build(const FontAtlas& fonts, const std::vector<PictureDef>& pictures,
                    std::vector<std::string>* overflow) {
    pixels_.assign(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    pictures_.clear();
    auto put = [&](int x, int y, const std::uint8_t* rgba) {
        std::copy(rgba, rgba + 4, &pixels_[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4]);
    };
    if (fonts.loaded())
        for (int f = 0; f < 2; ++f) {
            const auto& bmp = fonts.bitmap(f);
            for (int y = 0; y < FontAtlas::kBitmapSize; ++y)
                for (int x = 0; x < FontAtlas::kBitmapSize; ++x) {
                    const std::uint8_t a =
                        bmp[static_cast<std::size_t>(y) * FontAtlas::kBitmapSize + static_cast<std::size_t>(x)];
                    const std::uint8_t texel[4] = {a, a, a, a};
                    put(f * FontAtlas::kBitmapSize + x, y, texel);
                }
        }
    // Shelves below the fonts, tallest pictures first so rows pack tightly.
    std::vector<const PictureDef*> order;
    for (const auto& p : pictures) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->size > b->size; });
    int x = 0, y = kFontRows, shelf = 0;
    const float inv = 1.0f / static_cast<float>(kSize);
    for (const PictureDef* def : order) {
        const int n = std::max(1, def->size);
        if (x + n + kPad > kSize) {
            x = 0;
            y += shelf + kPad;
            shelf = 0;
        }
        if (y + n + kPad > kSize - 8) {
            if (overflow) overflow->push_back(def->name);
            continue;
        }
        const Bitmap bmp = rasterise(*def, fonts.loaded() ? &fonts : nullptr);
        for (int py = 0; py < n; ++py)
            for (int px = 0; px < n; ++px)
                put(x + px, y + py,
                    &bmp.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(n) +
                               static_cast<std::size_t>(px)) *
                              4]);
        // Half a texel in, so bilinear filtering never reads a neighbour.
        pictures_[def->name] = {{(static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv},
                                {(static_cast<float>(x + n) - 0.5f) * inv, (static_cast<float>(y + n) - 0.5f) * inv}};
        x += n + kPad;
        shelf = std::max(shelf, n);
    }
    // A white patch in the bottom-right corner for plain colour.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    for (int py = kSize - 4; py < kSize; ++py)
        for (int px = kSize - 4; px < kSize; ++px) put(px, py, white);
    const float c = (static_cast<float>(kSize) - 2) * inv;
    white_ = {{c, c}, {c, c}};
}

const AtlasRegion* UiAtlas::picture(std::string_view name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

Vec2 UiAtlas::glyphUv(int face, Vec2 uv) const {
    const float s = static_cast<float>(FontAtlas::kBitmapSize) / static_cast<float>(kSize);
    return {uv.x * s + static_cast<float>(face) * s, uv.y * s};
}

std::vector<std::string> UiAtlas::pictureNames() const {
    std::vector<std::string> names;
    for (auto& [n, r] : pictures_) names.push_back(n);
    return names;
}

}  // namespace platform
