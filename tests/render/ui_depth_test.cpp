// A canvas with a perspective, as the level ring uses: farther elements look smaller,
// draw first and lose the pointer to nearer ones; a flat canvas stays as it was.
#include <gtest/gtest.h>

#include "app/runtime.h"
#include "platform/input/input_model.h"
#include "platform/render/font_atlas.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::Vec2;
using platform::Vec3;

// Cards are placed at different depths on a canvas whose perspective is 1000, then checked for
// size, drawing order and pointer hits. An element at depth z is scaled by 1000 / (1000 + z) about
// the screen centre, which is (640, 360) here. Most cards sit on that centre and overlap, so the
// order decides which one is on top and which one the pointer finds. Several tests then set the
// perspective to 0 and expect the same scene to follow the hierarchy instead.
class UiDepth : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and each of engine, ring and canvas
    // is taken from one above it, so this order has to stay.
    app::Runtime runtime{app::RuntimeOptions{}};
    platform::Engine& engine = runtime.engine();
    platform::FontAtlas fonts;
    platform::UiAtlas atlas;
    platform::SceneObject& ring = engine.createObject("Ring");
    platform::Canvas& canvas = ring.addComponent<platform::Canvas>();

    UiDepth() {
        engine.app().setScreenSize(1280, 720);
        // The font atlas has nothing loaded and no pictures are given; the cards are plain
        // coloured fills and need neither.
        atlas.build(fonts, {});
        canvas.perspective = 1000;
    }

    // A 200 x 100 element, its colour's red naming it in the draw list.
    platform::SceneObject& card(platform::SceneObject& parent, const char* name, Vec3 at, float red) {
        auto& o = engine.createObject(name, &parent);
        o.addComponent<platform::RectTransform>().size = {200, 100};
        o.addComponent<platform::FillImage>().color = {red, 0, 0, 1};
        // The button is what the pointer tests press.
        o.addComponent<platform::UiButton>();
        o.transform().setLocalPosition(at);
        return o;
    }
    // The red of each drawn element, in drawing order.
    std::vector<float> drawn() {
        engine.tick(1.0 / 60);  // new elements join the frame lists
        platform::UiDrawList list;
        list.build(engine, atlas, fonts, nullptr);
        std::vector<float> reds;
        // Each card takes six vertices, so a step of six reads one colour per element.
        for (std::size_t v = 0; v < list.vertices().size(); v += 6) reds.push_back(list.vertices()[v].color.x);
        return reds;
    }
    float width(platform::SceneObject& o) {
        // Corners 1 and 2 are the two ends of the top edge.
        const auto c = o.getComponent<platform::RectTransform>()->screenCorners();
        return c[2].x - c[1].x;
    }
};

TEST_F(UiDepth, FartherElementsLookSmallerTowardTheCentre) {
    auto& front = card(ring, "Front", {0, 0, 0}, 0.1f);
    auto& back = card(ring, "Back", {300, 0, 1000}, 0.2f);
    EXPECT_NEAR(width(front), 200, 1e-3) << "on the canvas plane an element keeps its size";
    // 1000 / (1000 + 1000) = 0.5, so 200 becomes 100, and the offset of 300 becomes 150 to the
    // right of 640.
    EXPECT_NEAR(width(back), 100, 1e-3) << "as far again as the eye: half the size";
    const Vec2 centre = back.getComponent<platform::RectTransform>()->screenCenter();
    EXPECT_NEAR(centre.x, 640 + 150, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);

    canvas.perspective = 0;
    // No tick lies between the change and this check, so the corners must follow the canvas's
    // present value.
    EXPECT_NEAR(width(back), 200, 1e-3) << "a flat canvas ignores depth";
}

TEST_F(UiDepth, DrawsBackToFrontWithEachElementsOwnChildrenOnTop) {
    auto& near = card(ring, "Near", {0, 0, 0}, 0.1f);
    auto& far = card(ring, "Far", {0, 0, 600}, 0.2f);
    card(ring, "Middle", {0, 0, 300}, 0.3f);
    card(far, "FarStar", {0, 0, 0}, 0.4f);
    card(near, "NearStar", {0, 0, 0}, 0.5f);
    // The depths run 600, 300, 0. A star has the same depth as its parent and is still drawn
    // straight after it, before any nearer card.
    EXPECT_EQ(drawn(), (std::vector<float>{0.2f, 0.4f, 0.3f, 0.1f, 0.5f}));

    canvas.perspective = 0;
    // NearStar was created last, yet it comes second, because a parent's children precede its next
    // sibling.
    EXPECT_EQ(drawn(), (std::vector<float>{0.1f, 0.5f, 0.2f, 0.4f, 0.3f})) << "flat: hierarchy order";
}

TEST_F(UiDepth, TheNearestOfOverlappingElementsTakesThePointer) {
    auto& near = card(ring, "Near", {0, 0, 0}, 0.1f);
    card(ring, "Far", {0, 0, 600}, 0.2f);  // later in the hierarchy, but behind
    engine.tick(1.0 / 60);
    EXPECT_EQ(platform::UiSystem::receiverAt(engine, {640, 360}), &near);

    // The touch is only queued here; the tick below delivers it to the button.
    engine.services().get<platform::InputModel>().queueTouch(0, platform::TouchPhase::Began, {640, 360});
    engine.tick(1.0 / 60);
    EXPECT_TRUE(near.getComponent<platform::UiButton>()->pressed());

    canvas.perspective = 0;
    ASSERT_NE(platform::UiSystem::receiverAt(engine, {640, 360}), nullptr);
    EXPECT_EQ(platform::UiSystem::receiverAt(engine, {640, 360})->name(), "Far") << "flat: the later one";
}

TEST_F(UiDepth, AnElementAtOrBehindTheEyeIsNeitherDrawnNorHit) {
    // A depth of -1000 leaves 1000 - 1000 = 0 between card and eye, so no scale exists. At -500
    // the distance is 500 and the card appears at twice its size.
    card(ring, "Behind", {0, 0, -1000}, 0.1f);
    card(ring, "Seen", {0, 0, -500}, 0.2f);
    EXPECT_EQ(drawn(), (std::vector<float>{0.2f}));
    ASSERT_NE(platform::UiSystem::receiverAt(engine, {640, 360}), nullptr);
    EXPECT_EQ(platform::UiSystem::receiverAt(engine, {640, 360})->name(), "Seen");
}

TEST_F(UiDepth, AnElementMayHideItsBackFromTheViewer) {
    auto& card1 = card(ring, "Card", {0, 0, 300}, 0.1f);
    // Past a quarter turn the back faces the viewer. The label is a child at the card's origin, so
    // it turns along.
    card1.transform().setLocalEulerAngles({0, 160, 0});  // turned away
    auto& label = card(card1, "Label", {0, 0, 0}, 0.2f);
    label.getComponent<platform::FillImage>()->hideBackFace = true;
    EXPECT_EQ(drawn(), (std::vector<float>{0.1f})) << "the card's back shows, its label does not";
    // The hidden label must give up the pointer too, though it would otherwise lie on top of its
    // card.
    EXPECT_EQ(platform::UiSystem::receiverAt(engine, {640, 360}), &card1);

    card1.transform().setLocalEulerAngles({0, 20, 0});  // facing the viewer again
    EXPECT_EQ(drawn(), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(platform::UiSystem::receiverAt(engine, {640, 360}), &label);
}

}  // namespace
