// The UI atlas keeps each typeface's glyph coverage in a channel of its own, and the
// text the UI lays out tells the shader which channel to read.
#include "platform/render/ui_atlas.h"

#include <gtest/gtest.h>

#include <string>

#include "app/runtime.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"

namespace {

using namespace platform;

// Both ends of the glyph channel rule are checked on a small atlas with two typefaces and one red
// dot. One test lays out a letter, follows its uv into the atlas and looks at the texel's four
// channels. The other runs a small HUD through an engine tick and reads the channel number from
// the vertices of the draw list. UiAtlas::glyphChannel joins the two, giving the channel for a
// face index.
class UiAtlasGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(fonts_.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error))
            << error;
        atlas_.build(fonts_, {PictureDef{"dot", 32, {circle({0.5f, 0.5f}, 0.4f, Color{1, 0, 0, 1})}}});
    }
    // The atlas texel under a uv, as four channels.
    const std::uint8_t* texel(Vec2 uv) const {
        // Truncation picks the texel that contains the point. The uv has to be below 1 on both
        // axes, since 1 would give an index one past the last column or row.
        const int x = static_cast<int>(uv.x * static_cast<float>(atlas_.width()));
        const int y = static_cast<int>(uv.y * static_cast<float>(atlas_.height()));
        return &atlas_.pixels()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas_.width()) +
                                 static_cast<std::size_t>(x)) *
                                4];
    }
    FontAtlas fonts_;
    UiAtlas atlas_;
};

TEST_F(UiAtlasGlyphs, EachFacesCoverageIsInItsOwnChannel) {
    for (int face : {0, 1}) {
        std::vector<GlyphQuad> quads;
        fonts_.layoutLine("l", face, 40, &quads);
        // The layout's uv belongs to the font atlas, so it goes through glyphUv before it can
        // address this one.
        ASSERT_EQ(quads.size(), 1u);
        // The middle of an "l" is inside its stem.
        const std::uint8_t* t = texel(atlas_.glyphUv((quads[0].uvMin + quads[0].uvMax) * 0.5f));
        const int channel = UiAtlas::glyphChannel(face);
        EXPECT_GT(t[channel], 200) << "face " << face;
        EXPECT_EQ(t[2], 0) << "face " << face << ": blue is left empty";
        EXPECT_EQ(t[3], 0) << "face " << face << ": so is alpha";
    }
    EXPECT_NE(UiAtlas::glyphChannel(0), UiAtlas::glyphChannel(1));
}

TEST_F(UiAtlasGlyphs, ALabelsVerticesNameTheChannelOfItsFaceAndPicturesNone) {
    app::Runtime runtime{app::RuntimeOptions{}};
    Engine& engine = runtime.engine();
    auto& canvas = engine.createObject("HUD");
    canvas.addComponent<Canvas>();
    auto& bold = engine.createObject("Bold", &canvas);
    bold.addComponent<RectTransform>().size = {100, 50};
    auto& label = bold.addComponent<TextLabel>();
    label.text = "l";
    label.bold = true;
    auto& dot = engine.createObject("Dot", &canvas);
    dot.addComponent<RectTransform>().size = {50, 50};
    dot.addComponent<FillImage>().picture = "dot";
    // The tick comes before the build so that the new objects have joined the frame's lists.
    engine.tick(1.0 / 60);

    UiDrawList list;
    list.build(engine, atlas_, fonts_, nullptr);
    int glyphs = 0, pictures = 0;
    for (const UiVertex& v : list.vertices()) {
        // Zero is kept for pictures, so a glyph carries its channel plus one; otherwise channel 0
        // would look like a picture.
        if (v.glyph == 0) {
            ++pictures;
        } else {
            ++glyphs;
            EXPECT_EQ(v.glyph, 1.0f + static_cast<float>(UiAtlas::glyphChannel(1))) << "bold reads its own channel";
        }
    }
    // A quad is two triangles of three vertices each.
    EXPECT_EQ(glyphs, 6) << "one glyph";
    EXPECT_EQ(pictures, 6) << "one picture";
}

}  // namespace
