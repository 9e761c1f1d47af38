#pragma once
// The game's fonts and its UI atlas, as the window bakes them, for benchmarks that build
// the HUD's triangles without a window.
#include <string>

#include "builder/pictures.h"
#include "platform/render/font_atlas.h"
#include "platform/render/ui_atlas.h"

namespace bench {

struct HudFonts {
    platform::FontAtlas fonts;
    platform::UiAtlas atlas;
    HudFonts() {
        std::string error;
        fonts.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error);
        atlas.build(fonts, builder::gamePictures());
    }
};

}  // namespace bench
