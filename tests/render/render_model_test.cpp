// What the renderer decides without a GPU: which camera, where things land on the
// screen, when the scene batch re-bakes, what the UI draws, and how particles live.
#include <gtest/gtest.h>

#include "app/runtime.h"
#include "builder/pictures.h"
#include "platform/effects/particle_emitter.h"
#include "platform/input/input_model.h"
#include "platform/render/camera.h"
#include "platform/render/font_atlas.h"
#include "platform/render/mesh.h"
#include "platform/render/render_view.h"
#include "platform/render/scene_batch.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layers.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::Vec2;
using platform::Vec3;
using platform::Vec4;

// Each test gets its own runtime and builds its scene in code. Tests call frame() after a change
// where the result depends on the engine having ticked.
class RenderModel : public ::testing::Test {
protected:
    app::Runtime runtime{app::RuntimeOptions{}};
    // Refers into runtime, so runtime has to be declared first.
    platform::Engine& engine = runtime.engine();

    void frame() { engine.tick(1.0 / 60); }

    platform::SceneObject& canvas() {
        auto& c = engine.createObject("HUD");
        c.addComponent<platform::Canvas>();
        return c;
    }
    // Makes an image under a canvas or another image. Unless a test moves its anchors it sits at
    // its parent's centre, which for the canvas is the screen point (640, 360) used below.
    platform::SceneObject& image(platform::SceneObject& parent, Vec2 size, const char* method, float fill) {
        auto& o = engine.createObject("Image", &parent);
        auto& r = o.addComponent<platform::RectTransform>();
        r.size = size;
        auto& img = o.addComponent<platform::FillImage>();
        img.fillMethod = method;
        img.setFillAmount(fill);
        return o;
    }
};

TEST_F(RenderModel, TheHighestDepthCameraDrawsAndTheMainOneWinsATie) {
    auto& a = engine.createObject("A").addComponent<platform::Camera>();
    auto& b = engine.createObject("B").addComponent<platform::Camera>();
    b.main = true;
    // Both cameras have depth 0, so the mark decides. The later changes are checked without
    // another frame, because the search reads the current state.
    frame();
    EXPECT_EQ(platform::findMainCamera(engine), &b);
    a.depth = 1;
    EXPECT_EQ(platform::findMainCamera(engine), &a);
    a.setEnabled(false);
    EXPECT_EQ(platform::findMainCamera(engine), &b);
}

TEST_F(RenderModel, TheWorldIsLeftHandedOnlyUntilTheViewMatrix) {
    // An eye at the origin looking along +z, turned 90 degrees to the right, looks along +x.
    const platform::Mat4 proj = platform::glPerspective(60, 1, 0.1f, 100);
    // Projects a world point and divides by w, giving screen coordinates from -1 to 1 with 0 at
    // the centre.
    auto ndc = [&](const platform::Quat& rot, Vec3 p) {
        const Vec4 c = proj * platform::glViewMatrix(Vec3(0), rot) * Vec4(p, 1);
        return Vec3(c) / c.w;
    };
    // The real part comes first, so this is no rotation at all.
    const platform::Quat ahead(1, 0, 0, 0);
    EXPECT_NEAR(ndc(ahead, {0, 0, 10}).x, 0, 1e-5);
    EXPECT_GT(ndc(ahead, {3, 0, 10}).x, 0) << "x right stays right on screen";
    EXPECT_GT(ndc(ahead, {0, 3, 10}).y, 0) << "y up stays up";
    // Below 1 means nearer than the far plane, which lies at 100 while the point is at 10.
    EXPECT_LT(ndc(ahead, {0, 0, 10}).z, 1);
    const platform::Quat right = platform::quatFromEuler({0, 90, 0});
    EXPECT_NEAR(ndc(right, {10, 0, 0}).x, 0, 1e-5);
    // Looking 20 degrees down moves a point straight ahead above the centre of the screen, so its
    // y becomes positive.
    EXPECT_GT(ndc(platform::quatFromEuler({20, 0, 0}), {0, 0, 10}).y, 0) << "a positive pitch looks down";
}

TEST_F(RenderModel, TheBatchRebakesOnlyWhatMovedOrDented) {
    auto& car = engine.createObject("Car");
    auto& body = car.addComponent<platform::MeshFilter>();
    auto& glass = engine.createObject("Glass").addComponent<platform::MeshFilter>();
    glass.material = "glass";
    frame();
    platform::SceneBatch batch;
    ASSERT_TRUE(batch.update(engine));
    EXPECT_EQ(batch.size(), 48u) << "two boxes of 6 faces, each face's 4 corners baked once";
    EXPECT_EQ(batch.indexCount(), 72u) << "12 triangles each";
    // The opaque count is in indices: the 36 of the car's box come first and the 36 of the glass
    // follow.
    EXPECT_EQ(batch.opaque(), 36u) << "glass comes after the opaque meshes";
    EXPECT_FALSE(batch.update(engine)) << "nothing changed";

    // The vertex is written directly into the mesh's array, and touch() then marks the mesh as
    // changed so the next update bakes it again.
    body.mesh().positions[0].y += 0.2f;
    body.mesh().touch();
    EXPECT_TRUE(batch.update(engine)) << "a dent re-uploads";
    EXPECT_EQ(batch.size(), 49u) << "the dented corner no longer matches its twin in the face's other triangle";
    car.transform().setPosition({0, 0, 5});
    ASSERT_TRUE(batch.update(engine));
    // The box has side 1 and its centre is now at z = 5, so its near face lies at 4.5.
    EXPECT_NEAR(batch.vertex(3).position.z, 4.5f, 1e-4) << "baked in world space";
    car.setActive(false);
    // An inactive object leaves the list altogether; the 24 vertices and 36 indices that remain
    // are the glass box.
    ASSERT_TRUE(batch.update(engine));
    EXPECT_EQ(batch.size(), 24u);
    EXPECT_EQ(batch.indexCount(), 36u);
}

TEST_F(RenderModel, TheBatchsIndexedTrianglesAreTheMeshsOwnInTheWorld) {
    // Corners baked once and named by indices still make every triangle of the mesh,
    // corner for corner; a mirrored object turns each inside out, so it still faces
    // the same way; a triangle naming a corner the mesh lacks is left out.
    struct Case {
        const char* name;
        Vec3 scale;
        bool badIndex;
    };
    for (const Case c :
         {Case{"plain", {1, 2, 1}, false}, Case{"mirrored", {-1, 1, 1}, false}, Case{"a bad index", {1, 1, 1}, true}}) {
        auto& o = engine.createObject("Box");
        o.transform().setPosition({3, 0, 7});
        o.transform().setLocalScale(c.scale);
        auto& filter = o.addComponent<platform::MeshFilter>();
        // Index 4 belongs to the second triangle (entries 3 to 5), and 999 lies far beyond the
        // box's 36 corners. That triangle alone should disappear.
        if (c.badIndex) filter.mesh().indices[4] = 999;
        frame();
        platform::SceneBatch batch;
        ASSERT_TRUE(batch.update(engine)) << c.name;
        const platform::MeshData& mesh = filter.mesh();
        const platform::Mat4 world = o.transform().worldMatrix();
        std::size_t at = 0;
        // Walks the mesh triangle by triangle, while at walks the batch's index list. The two
        // drift apart by three once the bad triangle is skipped.
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            if (c.badIndex && t == 3) continue;
            for (std::size_t k = 0; k < 3; ++k) {
                // A negative scale along one axis reverses the winding, so the batch must list
                // corners 0, 1, 2 as 2, 1, 0 for the face to keep pointing outwards.
                const std::uint32_t source = mesh.indices[t + (c.scale.x < 0 ? 2 - k : k)];
                const Vec3 expected = Vec3(world * platform::Vec4(mesh.positions[source], 1));
                // Stops before at runs past the list, which would otherwise be read out of range
                // in the next statement.
                ASSERT_LT(at, batch.indexCount()) << c.name;
                const Vec3 got = batch.vertex(batch.index(at++)).position;
                EXPECT_NEAR(glm::distance(got, expected), 0, 1e-5) << c.name << ", triangle " << t / 3;
            }
        }
        // No indices may be left over: 36 for a whole box, 33 for the one with the bad triangle.
        EXPECT_EQ(at, batch.indexCount()) << c.name;
        // The box is gone after the next frame, so the following case starts with an empty world
        // and its batch holds one mesh.
        engine.destroy(o);
        frame();
    }
}

// What the renderer writes into its buffers after an update: (first, count) of each
// vertex stretch, checked against the lists themselves; each mesh's indices name only
// its own vertices.
std::vector<std::pair<std::size_t, std::size_t>> written(const platform::SceneBatch& batch) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    // Called once for each rewritten mesh, with its place in the vertex list and in the index
    // list. The data handed over must equal what the batch returns for the same places.
    batch.forEachChanged([&](std::size_t first, const platform::MeshVertex* v, std::size_t count,
                             std::size_t firstIndex, const std::uint32_t* indices, std::size_t indexCount) {
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(v[i].position, batch.vertex(first + i).position) << "vertex " << first + i;
        for (std::size_t i = 0; i < indexCount; ++i) {
            EXPECT_EQ(indices[i], batch.index(firstIndex + i)) << "index " << firstIndex + i;
            // A mesh that names only its own vertices can be rewritten in place without touching
            // the indices of its neighbours.
            EXPECT_TRUE(indices[i] >= first && indices[i] < first + count) << "index " << firstIndex + i;
        }
        out.emplace_back(first, count);
    });
    return out;
}

TEST_F(RenderModel, AMovedPartIsWrittenBackInItsOwnPlace) {
    auto& car = engine.createObject("Car");
    car.addComponent<platform::MeshFilter>();
    // Dented before the first bake, so the rock starts with 25 vertices: 24 and one for the corner
    // that no longer matches its twin.
    engine.createObject("Rock").addComponent<platform::MeshFilter>().mesh().positions[0].x -= 3;
    frame();
    platform::SceneBatch batch;
    ASSERT_TRUE(batch.update(engine));
    EXPECT_TRUE(batch.relaid()) << "the first list is laid out whole";
    using Stretches = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(written(batch), (Stretches{{0, 24}, {24, 25}}))
        << "every mesh, filling the list (the rock's dent parts a corner)";
    // Raising the car does not change its vertex count, so it still fits its old place and the
    // list keeps its layout.
    car.transform().setPosition({0, 0.5f, 0});
    ASSERT_TRUE(batch.update(engine));
    EXPECT_FALSE(batch.relaid());
    ASSERT_EQ(batch.changed().first.size(), 1u) << "only the car's vertices are written again";
    EXPECT_EQ(batch.changed().count[0], 24);
    EXPECT_EQ(written(batch), (Stretches{{static_cast<std::size_t>(batch.changed().first[0]), 24}}));
    const auto first = static_cast<std::size_t>(batch.changed().first[0]);
    // The box reaches from -0.5 to 0.5 around its centre, so half a unit up puts its lowest
    // corners at 0.
    EXPECT_NEAR(batch.vertex(first).position.y, 0, 1e-4) << "a box of side 1 raised by half";
    engine.createObject("New").addComponent<platform::MeshFilter>();
    ASSERT_TRUE(batch.update(engine));
    EXPECT_TRUE(batch.relaid()) << "a longer list goes up whole";
    // The car's 24, the rock's 25 and the new box's 24.
    EXPECT_EQ(batch.size(), 73u);

    // Grown past the new box, the car trades places with it (small things first): the
    // two are written again, the rock and the ground after them are not.
    auto& ground = engine.createObject("Ground");
    ground.transform().setLocalScale({50, 1, 50});
    ground.addComponent<platform::MeshFilter>();
    ASSERT_TRUE(batch.update(engine));
    // Twice the size of the new box but still smaller than the dented rock, so the car moves just
    // one place along.
    car.transform().setLocalScale({2, 2, 2});
    ASSERT_TRUE(batch.update(engine));
    EXPECT_FALSE(batch.relaid());
    ASSERT_EQ(batch.changed().first.size(), 1u);
    // Two meshes side by side are merged into one stretch of 48 vertices, while forEachChanged
    // still reports them one by one.
    EXPECT_EQ(batch.changed().first[0], 0);
    EXPECT_EQ(batch.changed().count[0], 48);
    EXPECT_EQ(written(batch), (Stretches{{0, 24}, {24, 24}})) << "the car and the new box, in their new places";
    // Side 2 around a centre at height 0.5 puts the bottom at -0.5, which shows that the second
    // place now holds the car.
    EXPECT_NEAR(batch.vertex(24).position.y, -0.5f, 1e-4) << "the car, twice the size, now second";
}

// What a frame submits: the eye at the origin looking along +z, the sun's map covering
// 20 m around (20, 0, 20).
TEST_F(RenderModel, OnlyWhatTheEyeOrTheSunsMapCanReachIsSubmitted) {
    // The view is 60 degrees high. Ten units ahead, half its width is 10 × tan 30° × 16/9, about
    // 10.26, so a box at -10.5 reaching from -11 to -10 crosses the left edge, and one at -12
    // stays outside.
    const platform::Mat4 eye =
        platform::glPerspective(60, 16.0f / 9, 0.3f, 100) * platform::glViewMatrix(Vec3(0), platform::Quat(1, 0, 0, 0));
    const platform::Mat4 sun = platform::sunViewProjection({0.3f, -1, 0.2f}, {20, 0, 20}, 20, 1024);
    struct Case {
        const char* what;
        Vec3 at;
        const char* material;
        bool casts, seen, inShadowMap;
    };
    // The high box hangs on the sun's ray: following (0.3, -1, 0.2) from (8, 40, 17) down 40 units
    // gives (20, 0, 25), inside the square. The far box begins at 100.5, just past the clip at
    // 100.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, "matte", true, true, false},
        {"behind the eye", {0, 0, -10}, "matte", true, false, false},
        {"straddling the left edge of the view", {-10.5f, 0, 10}, "matte", true, true, false},
        {"just past the left edge", {-12, 0, 10}, "matte", true, false, false},
        {"beyond the far clip", {0, 0, 101}, "matte", true, false, false},
        {"glass ahead", {0, 0, 10}, "glass", true, true, false},
        {"in the sun's square", {20, 0, 25}, "matte", true, true, true},
        {"high above it, up the sun's ray", {8, 40, 17}, "matte", true, false, true},
        {"beside the square", {80, 0, 20}, "matte", true, false, false},
        {"in the square but casting nothing", {20, 0, 25}, "matte", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& o = engine.createObject("Box");
        o.transform().setPosition(c.at);
        auto& mesh = o.addComponent<platform::MeshFilter>();
        mesh.material = c.material;
        mesh.castShadows = c.casts;
        frame();
        platform::SceneBatch batch;
        batch.update(engine);
        // Culling works on the list the update has just baked, so it has to come second.
        batch.cull(eye, sun);
        const bool glass = std::string(c.material) == "glass";
        // A submitted box counts as 36, two triangles on each of six faces, although it is baked
        // as 24 corners; vertices counts what is drawn.
        EXPECT_EQ(batch.opaqueRanges().vertices, c.seen && !glass ? 36u : 0u);
        EXPECT_EQ(batch.glassRanges().vertices, c.seen && glass ? 36u : 0u);
        EXPECT_EQ(batch.shadowRanges().vertices, c.inShadowMap ? 36u : 0u);
        engine.destroy(o);
        frame();
    }
}

// The driver clips a whole stretch of vertices the slow way as soon as one of them
// leaves the view, so what straddles an edge goes in a range of its own.
TEST_F(RenderModel, WhatStraddlesTheViewsEdgeIsSubmittedApartFromWhatLiesWhollyInside) {
    const platform::Mat4 eye =
        platform::glPerspective(60, 16.0f / 9, 0.3f, 100) * platform::glViewMatrix(Vec3(0), platform::Quat(1, 0, 0, 0));
    const platform::Mat4 sun = platform::sunViewProjection({0.3f, -1, 0.2f}, {20, 0, 20}, 20, 1024);
    auto& ahead = engine.createObject("Ahead");
    ahead.transform().setPosition({0, 0, 10});
    ahead.addComponent<platform::MeshFilter>();
    auto& other = engine.createObject("Other");
    other.transform().setPosition({2, 0, 12});
    other.addComponent<platform::MeshFilter>();
    frame();
    platform::SceneBatch batch;
    batch.update(engine);
    batch.cull(eye, sun);
    // Both boxes are drawn with the same material and nothing lies between them, so one range
    // covers all 72.
    EXPECT_EQ(batch.opaqueRanges().first.size(), 1u) << "two boxes wholly inside, side by side in the list";

    // Reaches from -11 to -10 while the view ends at about -10.26, so the box still has to be
    // drawn but can no longer share a range.
    other.transform().setPosition({-10.5f, 0, 10});  // across the left edge
    frame();
    batch.update(engine);
    batch.cull(eye, sun);
    EXPECT_EQ(batch.opaqueRanges().vertices, 72u);
    ASSERT_EQ(batch.opaqueRanges().first.size(), 2u);
    EXPECT_EQ(batch.opaqueRanges().count[0], 36);
    EXPECT_EQ(batch.opaqueRanges().count[1], 36);

    platform::DrawRanges ranges;
    // The first two adds touch and merge into one range from 0 to 6. The third passes false and
    // stays alone, and the fourth begins a new range although it starts where the third ends.
    ranges.add(0, 3);
    ranges.add(3, 3);
    ranges.add(6, 3, false);
    ranges.add(9, 3);
    EXPECT_EQ(ranges.first, (std::vector<int>{0, 6, 9})) << "nothing joins a range kept apart, nor it another";
    EXPECT_EQ(ranges.vertices, 12u);
}

TEST_F(RenderModel, WhatIsDestroyedIsNoLongerDrawnHitOrLookedThrough) {
    platform::FontAtlas fonts;
    platform::UiAtlas atlas;
    // No font is loaded and no pictures are passed; plain images are drawn without either.
    atlas.build(fonts, {});
    auto& mesh = engine.createObject("Mesh");
    mesh.addComponent<platform::MeshFilter>();
    auto& hud = canvas();
    image(hud, {100, 100}, "none", 1).addComponent<platform::UiButton>();
    auto& eye = engine.createObject("Eye");
    eye.addComponent<platform::Camera>();
    frame();
    platform::SceneBatch batch;
    platform::UiDrawList list;
    ASSERT_TRUE(batch.update(engine));
    list.build(engine, atlas, fonts, nullptr);
    // The checks before the destruction matter as much as those after it: without them a null
    // result below could come from something that never worked.
    ASSERT_EQ(list.elements(), 1);
    ASSERT_NE(platform::UiSystem::hitAt(engine, {640, 360}), nullptr);
    ASSERT_NE(platform::findMainCamera(engine), nullptr);

    // The button's image is not destroyed by name. It goes with its parent, the canvas, as the
    // element count of 0 confirms.
    for (platform::SceneObject* o : {&mesh, &hud, &eye}) engine.destroy(*o);
    frame();
    // Losing a mesh counts as a change, so the update reports true and the renderer learns that
    // the list is now empty.
    EXPECT_TRUE(batch.update(engine));
    EXPECT_EQ(batch.size(), 0u);
    list.build(engine, atlas, fonts, nullptr);
    EXPECT_EQ(list.elements(), 0);
    EXPECT_EQ(platform::UiSystem::hitAt(engine, {640, 360}), nullptr);
    EXPECT_EQ(platform::findMainCamera(engine), nullptr);
}

TEST_F(RenderModel, FillIsKeptWithinItsRangeWhenDrawn) {
    platform::FontAtlas fonts;
    platform::UiAtlas atlas;
    atlas.build(fonts, {});
    auto& hud = canvas();
    auto& over = image(hud, {100, 20}, "horizontal", 0.5f);
    auto* img = over.getComponent<platform::FillImage>();
    frame();
    struct Case {
        float set, drawn;
    };
    // Values above 1 are drawn as 1 and those below 0 as 0. NaN needs its own case, since it
    // compares false with both limits; it is drawn as an empty bar.
    for (Case c : {Case{2.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.3f, 0.3f}, Case{std::nanf(""), 0.0f}}) {
        img->setFillAmount(c.set);
        platform::UiDrawList list;
        list.build(engine, atlas, fonts, nullptr);
        if (c.drawn == 0) {
            EXPECT_TRUE(list.vertices().empty()) << "an empty bar draws nothing, set " << c.set;
            continue;
        }
        // One rectangle, drawn as two triangles.
        ASSERT_EQ(list.vertices().size(), 6u);
        // Each vertex carries the fill: x names the direction and y the amount.
        EXPECT_FLOAT_EQ(list.vertices()[0].fill.y, c.drawn) << "set " << c.set;
        EXPECT_FLOAT_EQ(list.vertices()[0].fill.x, 1) << "horizontal";
    }
}

TEST_F(RenderModel, AnOpenModalPanelIsDrawnOnTopTakesTheTouchesAndHidesWhatItCovers) {
    platform::FontAtlas fonts;
    platform::UiAtlas atlas;
    atlas.build(fonts, {});
    auto& hud = canvas();
    // A pedal at the bottom left, a dialog in the middle (earlier in the hierarchy, as
    // a dialog placed before the controls would be), and a layer above both.
    auto& dialog = image(hud, {400, 300}, "none", 1);
    dialog.addComponent<platform::ModalPanel>();
    auto& resume = image(dialog, {200, 60}, "none", 1);
    auto& resumeButton = resume.addComponent<platform::UiButton>();
    // Closed before the first frame, so the first counts are taken without the dialog.
    dialog.setActive(false);
    auto& pedal = image(hud, {130, 130}, "none", 1);
    // Both anchors in the bottom left corner make the local position count from there, so the
    // pedal's centre is at (100, 100) on the screen.
    pedal.getComponent<platform::RectTransform>()->anchorMin = {0, 0};
    pedal.getComponent<platform::RectTransform>()->anchorMax = {0, 0};
    pedal.transform().setLocalPosition({100, 100, 0});
    auto& pedalButton = pedal.addComponent<platform::UiButton>();
    auto& over = engine.createObject("Advert");
    over.addComponent<platform::Canvas>().sortOrder = 10;
    auto& banner = image(over, {300, 50}, "none", 1);
    // Anchored to the middle of the top edge, with its centre 25 below it. On a screen 720 high
    // that is (640, 695), the point tested at the end.
    banner.getComponent<platform::RectTransform>()->anchorMin = {0.5f, 1};
    banner.getComponent<platform::RectTransform>()->anchorMax = {0.5f, 1};
    banner.transform().setLocalPosition({0, -25, 0});
    banner.addComponent<platform::UiButton>();
    frame();

    auto drawn = [&] {
        platform::UiDrawList list;
        list.build(engine, atlas, fonts, nullptr);
        return list.elements();
    };
    EXPECT_EQ(drawn(), 2) << "dialog closed: the pedal and the banner";
    EXPECT_EQ(platform::UiSystem::receiverAt(engine, {100, 100}), &pedal);

    dialog.setActive(true);
    frame();
    const platform::UiLayers layers = platform::uiLayers(engine);
    // The pedal's elements drop out of the layers while the panel is open, which leaves the
    // dialog, its button and the banner.
    ASSERT_EQ(layers.modal, dialog.getComponent<platform::ModalPanel>());
    // Shade, dialog, its button, then the banner's layer above it; the pedal is hidden.
    EXPECT_EQ(drawn(), 4);
    // One fewer than the four drawn: the shade behind the dialog belongs to the draw list and is
    // no element of the hierarchy.
    ASSERT_EQ(layers.elements.size(), 3u);
    EXPECT_EQ(&layers.elements[0]->object(), &dialog);
    EXPECT_EQ(&layers.elements[2]->object(), &banner);

    // A finger on the pedal reaches nothing; the dialog's button and the layer above work.
    engine.services().get<platform::InputModel>().queueTouch(1, platform::TouchPhase::Began, {100, 100});
    // Touches are only queued until a frame handles them, so the button's state is checked after
    // it.
    frame();
    EXPECT_FALSE(pedalButton.pressed());
    // The first finger is lifted before the second comes down, both within one frame, so the press
    // on the button belongs to finger 2 alone.
    engine.services().get<platform::InputModel>().queueTouch(1, platform::TouchPhase::Ended, {100, 100});
    engine.services().get<platform::InputModel>().queueTouch(2, platform::TouchPhase::Began, {640, 360});
    frame();
    EXPECT_TRUE(resumeButton.pressed()) << "drawn over the pedal and hit first although earlier in the hierarchy";
    EXPECT_EQ(platform::UiSystem::receiverAt(engine, {640, 695}), &banner);
}

TEST_F(RenderModel, ATurnedButtonTakesThePointerOnlyWhereItIsSeen) {
    auto& hud = canvas();
    auto& o = image(hud, {200, 100}, "none", 1);
    o.addComponent<platform::UiButton>();
    // Turned 60 degrees about the vertical axis, like a button on the level ring: it
    // looks half as wide.
    o.transform().setLocalEulerAngles({0, 60, 0});
    auto* button = o.getComponent<platform::UiButton>();
    const Vec2 centre(640, 360);

    // The cosine of 60 degrees is 0.5, so the 200 px button looks 100 px wide and ends 50 px from
    // its centre. A test against the unturned rectangle would wrongly accept 80.
    engine.services().get<platform::InputModel>().queueTouch(0, platform::TouchPhase::Began, centre + Vec2(80, 0));
    frame();
    EXPECT_FALSE(button->pressed()) << "80 px right of the centre lies beyond the turned edge (50 px)";
    // Lifts the finger that missed, so the next press starts from a clean state.
    engine.services().get<platform::InputModel>().queueTouch(0, platform::TouchPhase::Ended, centre + Vec2(80, 0));
    frame();

    engine.services().get<platform::InputModel>().queueTouch(1, platform::TouchPhase::Began, centre + Vec2(40, 0));
    frame();
    EXPECT_TRUE(button->pressed());
    // Corners 1 and 2 are the ends of one horizontal edge, left and right, so their distance is
    // the width seen on screen.
    const auto quads = o.getComponent<platform::RectTransform>()->screenCorners();
    EXPECT_NEAR(quads[2].x - quads[1].x, 100, 0.5) << "drawn as wide as it is hit";
}

TEST_F(RenderModel, AnEffectPlaysWheneverItsObjectBecomesActive) {
    auto& flame = engine.createObject("Flame");
    auto& fx = flame.addComponent<platform::ParticleEmitter>();
    // With a lifetime of 10 seconds and no spread, nothing dies during the one second simulated,
    // so the count equals what was emitted. One particle of tolerance covers rounding over 60
    // steps.
    fx.rate = 30;
    fx.lifetime = 10;
    fx.lifetimeSpread = 0;
    flame.setActive(false);
    EXPECT_FALSE(fx.playing());
    flame.setActive(true);
    EXPECT_TRUE(fx.playing());
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(static_cast<int>(fx.particles().size()), 30, 1) << "a second at 30 per second";
    // Particles fly out along the object's forward axis.
    EXPECT_GT(fx.particles().front().position.z, fx.particles().back().position.z);
    flame.setActive(false);
    // Switching the object off clears the particles at once, so the next activation does not begin
    // with old ones in the air.
    EXPECT_TRUE(fx.particles().empty());
    flame.setActive(true);
    EXPECT_TRUE(fx.playing()) << "and again on the next activation";
}

TEST_F(RenderModel, AHugeRateSetInCodeFillsTheEffectAndEndsTheFrame) {
    auto& fx = engine.createObject("Flood").addComponent<platform::ParticleEmitter>();
    fx.rate = 2e9f;  // a frame would emit 33 million particles, one by one
    // The cap has to end the emission itself and not just trim the result, or the frame would
    // still loop millions of times. The second frame shows that a full effect stays at 500.
    fx.maxParticles = 500;
    frame();
    frame();
    EXPECT_EQ(fx.particles().size(), 500u);
}

TEST(PictureSet, EveryPictureTheScenesNameIsDrawnAndFitsTheAtlas) {
    platform::FontAtlas fonts;
    std::string error;
    ASSERT_TRUE(fonts.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error))
        << error;
    platform::UiAtlas atlas;
    std::vector<std::string> overflow;
    const auto pictures = builder::gamePictures();
    // Names that found no room are collected in overflow, so an empty list means that the whole
    // set fits.
    atlas.build(fonts, pictures, &overflow);
    EXPECT_TRUE(overflow.empty());
    for (const char* name :
         {"play", "purchase", "locked", "unlocked", "sound_on", "sound_off", "steer_tilt", "steer_wheel",
          "steer_buttons", "race", "boost", "glow", "car", "star", "arrow_left", "arrow_right", "pause", "white"}) {
        EXPECT_NE(atlas.picture(name), nullptr) << name;
        // Looked up again in the builder's own list, because the picture is drawn here on its own
        // to look at its pixels.
        auto def = std::find_if(pictures.begin(), pictures.end(), [&](auto& p) { return p.name == name; });
        ASSERT_NE(def, pictures.end()) << name;
        const platform::Bitmap bmp = platform::rasterise(*def, &fonts);
        int opaque = 0;
        // Four bytes per pixel with alpha last, hence the start at 3. A pixel counts when it is
        // more than about half opaque.
        for (std::size_t i = 3; i < bmp.rgba.size(); i += 4) opaque += bmp.rgba[i] > 128;
        // More than a tenth must be covered: a 64 x 64 picture needs over 409 such pixels, so a
        // blank one or a few stray dots fail.
        EXPECT_GT(opaque, bmp.width * bmp.height / 10) << name << " shows something";
    }
}

TEST(FontAtlas, LaysOutTextWiderForMoreLettersAndBolderForBold) {
    platform::FontAtlas fonts;
    std::string error;
    ASSERT_TRUE(fonts.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error));
    // The line's width is the return value. The second argument picks the regular face with 0 and
    // the bold one with 1, and no quads are collected when the last is null.
    const float one = fonts.layoutLine("8", 0, 32, nullptr);
    EXPECT_NEAR(fonts.layoutLine("888", 0, 32, nullptr), 3 * one, 0.5f);
    EXPECT_GT(fonts.layoutLine("Level", 1, 32, nullptr), fonts.layoutLine("Level", 0, 32, nullptr));
    std::vector<platform::GlyphQuad> quads;
    fonts.layoutLine("a b·é", 0, 32, &quads);
    // Five characters, of which the space moves the position on without a quad.
    EXPECT_EQ(quads.size(), 4u) << "a space draws nothing; Latin-1 letters draw";
    // The pair C3 A9 decodes to E9. FF can never start a sequence, so it becomes a question mark
    // instead of ending the text.
    EXPECT_EQ(platform::decodeUtf8("\xC3\xA9\xFF"), (std::vector<std::uint32_t>{0xE9, '?'}));
}

}  // namespace

namespace {

TEST(MeshPieces, ABoxCutIntoAGridAndPiecesMergedInTheOwnersSpace) {
    // Six faces of 6 x 6 quads, two triangles of three corners each.
    EXPECT_EQ(platform::makePrimitive("box", {2, 1, 4}, 6)->positions.size(), 6u * 36 * 6);
    EXPECT_EQ(platform::makePrimitive("box", {2, 1, 4}, 1)->positions.size(), 36u);

    std::vector<platform::MeshPiece> pieces(2);
    pieces[1].position = {10, 0, 0};
    pieces[1].rotation = {0, 90, 0};
    pieces[1].size = {4, 1, 2};
    const auto merged = platform::mergePieces(pieces);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->positions.size(), 72u);
    float maxX = -1e9f, maxZ = -1e9f;
    // The pieces are joined in order at 36 corners each, so the second box fills places 36 to 71.
    for (std::size_t i = 36; i < 72; ++i) {
        maxX = std::max(maxX, merged->positions[i].x);
        maxZ = std::max(maxZ, merged->positions[i].z);
    }
    // The second box is turned a quarter: its 4 m side now lies along z.
    EXPECT_NEAR(maxX, 11, 1e-4);
    EXPECT_NEAR(maxZ, 2, 1e-4);
    pieces[0].primitive = "teapot";
    // One unknown primitive makes the whole merge fail, though the other piece is still good; the
    // caller gets nothing and not half a mesh.
    EXPECT_FALSE(platform::mergePieces(pieces));
}

}  // namespace
