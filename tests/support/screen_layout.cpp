#include "tests/support/screen_layout.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "builder/pictures.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/font_atlas.h"
#include "platform/render/mesh.h"
#include "platform/render/picture.h"
#include "platform/render/render_view.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layers.h"
#include "platform/ui/ui_system.h"

namespace test {

namespace {

using platform::Vec2;
using Quad = std::array<Vec2, 4>;

// Half a pixel either way is rounding, not a fault.
constexpr float kSlack = 0.5f;

Quad quadOf(const ScreenBox& b) { return {Vec2(b.x0, b.y0), Vec2(b.x0, b.y1), Vec2(b.x1, b.y1), Vec2(b.x1, b.y0)}; }

ScreenBox boxAround(const std::vector<Vec2>& points) {
    ScreenBox b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 p : points) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// Two convex quads share more than a sliver: no edge of either separates them.
bool overlap(const Quad& a, const Quad& b) {
    for (const Quad* q : {&a, &b})
        for (std::size_t i = 0; i < 4; ++i) {
            const Vec2 edge = (*q)[(i + 1) % 4] - (*q)[i];
            const float length = std::hypot(edge.x, edge.y);
            if (length < 1e-4f) continue;
            const Vec2 axis(-edge.y / length, edge.x / length);
            float aLo = 1e9f, aHi = -1e9f, bLo = 1e9f, bHi = -1e9f;
            for (Vec2 p : a) aLo = std::min(aLo, glm::dot(p, axis)), aHi = std::max(aHi, glm::dot(p, axis));
            for (Vec2 p : b) bLo = std::min(bLo, glm::dot(p, axis)), bHi = std::max(bHi, glm::dot(p, axis));
            if (aHi - bLo <= kSlack || bHi - aLo <= kSlack) return false;
        }
    return true;
}

// Every corner of `inner` lies within the convex quad `outer`.
bool contains(const Quad& outer, const Quad& inner) {
    float turn = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 a = outer[i], b = outer[(i + 1) % 4];
        turn += a.x * b.y - b.x * a.y;
    }
    const float sign = turn >= 0 ? 1.0f : -1.0f;
    for (Vec2 p : inner)
        for (std::size_t i = 0; i < 4; ++i) {
            const Vec2 a = outer[i], b = outer[(i + 1) % 4];
            const Vec2 edge = b - a;
            const float length = std::hypot(edge.x, edge.y);
            if (length < 1e-4f) continue;
            // Distance inside the edge, positive inwards.
            const float inside = sign * (edge.x * (p.y - a.y) - edge.y * (p.x - a.x)) / length;
            if (inside < -kSlack) return false;
        }
    return true;
}

bool within(const platform::SceneObject* o, const platform::SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The fonts the window draws with, and an atlas without pictures: the draw list only
// needs them for where things go.
struct Drawing {
    platform::FontAtlas fonts;
    platform::UiAtlas atlas;
    std::map<std::string, platform::Bitmap> pictures;

    Drawing() {
        std::string error;
        if (!fonts.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error))
            ADD_FAILURE() << error;
        atlas.build(fonts, {});
        for (const platform::PictureDef& def : builder::gamePictures())
            pictures.emplace(def.name, platform::rasterise(def, &fonts));
    }
    // Whether the picture paints the point (u, v) of its square, 0..1 from the
    // bottom-left; a plain rectangle (no picture, or one the set lacks) paints it all.
    bool paints(const std::string& picture, Vec2 uv) const {
        auto it = pictures.find(picture);
        if (picture.empty() || it == pictures.end()) return true;
        const platform::Bitmap& b = it->second;
        const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(b.width)), 0, b.width - 1);
        const int y = std::clamp(static_cast<int>((1 - uv.y) * static_cast<float>(b.height)), 0, b.height - 1);
        return b.rgba[static_cast<std::size_t>((y * b.width + x) * 4 + 3)] >= 128;
    }
};

const Drawing& drawing() {
    static const Drawing d;
    return d;
}

// One element of the screen as the player meets it.
struct Element {
    platform::Graphic* graphic = nullptr;
    platform::SceneObject* owner = nullptr;  // what its touches go to; null when none
    bool hit = false;                        // takes touches (over `rect`)
    bool reachable = false;                  // not wholly under something above it
    Quad rect{};
    bool drawn = false;
    bool seen = false;  // drawn and not put out of sight (elementsOf says how)
    Quad shown{};       // what is drawn of it: the picture, or the glyphs of a text
    std::string name() const { return graphic->object().path(); }
    bool isText() const { return dynamic_cast<const platform::TextLabel*>(graphic) != nullptr; }
};

std::vector<Element> elementsOf(platform::Engine& engine) {
    platform::UiDrawList list;
    list.build(engine, drawing().atlas, drawing().fonts, nullptr);
    std::map<const platform::Graphic*, ScreenBox> drawnBoxes;
    for (const auto& d : list.drawn()) {
        std::vector<Vec2> corners;
        for (std::size_t i = d.firstVertex; i < d.firstVertex + d.vertexCount; ++i)
            corners.push_back(list.vertices()[i].position);
        if (!corners.empty()) drawnBoxes[d.graphic] = boxAround(corners);
    }

    const Quad screen =
        quadOf({0, 0, static_cast<float>(engine.app().screenWidth()), static_cast<float>(engine.app().screenHeight())});
    std::vector<Element> out;
    for (platform::Graphic* g : platform::uiLayers(engine).elements) {
        Element e;
        e.graphic = g;
        e.owner = platform::UiSystem::receiverFor(&g->object());
        auto* rect = g->getComponent<platform::RectTransform>();
        if (rect && rect->inFrontOfEye()) {
            const auto c = rect->screenCorners();
            e.rect = {Vec2(c[0]), Vec2(c[1]), Vec2(c[2]), Vec2(c[3])};
            e.hit = g->raycastTarget && (!g->hideBackFace || rect->facesViewer());
        }
        if (auto it = drawnBoxes.find(g); it != drawnBoxes.end()) {
            e.drawn = true;
            // A picture is its quad (turned ones stay turned); a text is its glyphs' box.
            e.shown = e.isText() ? quadOf(it->second) : e.rect;
        }
        out.push_back(e);
    }
    // A touch reaches an element unless something above it that takes touches for
    // another covers it whole (an open dialog's backdrop over the screen behind).
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].reachable = out[i].hit;
        for (std::size_t j = i + 1; j < out.size() && out[i].reachable; ++j)
            if (out[j].hit && out[j].owner != out[i].owner && contains(out[j].rect, out[i].rect))
                out[i].reachable = false;
        // A text is out of sight under a picture of its own button (a cover over a
        // caption) or under one over the whole screen (a dialog's backdrop, an
        // advert); under anything else it is covered, which is a fault of its own.
        out[i].seen = out[i].drawn;
        for (std::size_t j = i + 1; j < out.size() && out[i].seen; ++j) {
            const Element& above = out[j];
            if (!above.drawn || above.isText() || !contains(above.shown, out[i].shown)) continue;
            if ((above.owner && above.owner == out[i].owner) || contains(above.shown, screen)) out[i].seen = false;
        }
    }
    return out;
}

// Two receivers, one inside the other (a lock button on its play panel), are one
// button to the player.
bool sameButton(const platform::SceneObject* a, const platform::SceneObject* b) {
    return a == b || (a && b && (within(a, b) || within(b, a)));
}

std::string screenName(const platform::Engine& engine) {
    return fmt::format("{}x{}", engine.app().screenWidth(), engine.app().screenHeight());
}

void buttonsApart(const std::vector<Element>& all, std::set<std::string>& faults) {
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Element& lower = all[i];
        if (!lower.reachable || !lower.owner) continue;
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const Element& upper = all[j];
            if (!upper.reachable || sameButton(lower.owner, upper.owner) || !overlap(lower.rect, upper.rect)) continue;
            if (upper.owner)
                faults.insert(
                    fmt::format("{} and {} take touches at the same place", lower.owner->path(), upper.owner->path()));
            else
                faults.insert(fmt::format("{} swallows touches on part of {}", upper.name(), lower.owner->path()));
        }
    }
}

// The panel a text is written on: the nearest picture drawn under the text's object
// that holds the middle of the text's box (a caption set below its icon is not on it).
const Element* panelOf(const Element& text, const std::vector<Element>& all) {
    Vec2 middle(0, 0);
    for (Vec2 c : text.rect) middle += c / 4.0f;
    for (const platform::SceneObject* o = text.graphic->object().parent(); o; o = o->parent())
        for (const Element& e : all)
            if (&e.graphic->object() == o && e.drawn && !e.isText() &&
                contains(e.shown, {middle, middle, middle, middle}))
                return &e;
    return nullptr;
}

bool axisAligned(const Quad& q) {
    return std::abs(q[0].x - q[1].x) < kSlack && std::abs(q[1].y - q[2].y) < kSlack &&
           std::abs(q[2].x - q[3].x) < kSlack && std::abs(q[3].y - q[0].y) < kSlack;
}

// The text's corners are painted by its panel's picture (a rounded panel's corners
// and margins are not the panel).
bool onItsPanel(const Element& text, const Element& panel) {
    const ScreenBox p = boxAround({panel.shown.begin(), panel.shown.end()});
    const auto* picture = dynamic_cast<const platform::FillImage*>(panel.graphic);
    for (Vec2 corner : text.shown) {
        const Vec2 uv((corner.x - p.x0) / (p.x1 - p.x0), (corner.y - p.y0) / (p.y1 - p.y0));
        if (uv.x < 0 || uv.x > 1 || uv.y < 0 || uv.y > 1) return false;
        if (picture && !drawing().paints(picture->picture, uv)) return false;
    }
    return true;
}

void textsInPlace(const platform::Engine& engine, const std::vector<Element>& all, std::set<std::string>& faults) {
    const auto w = static_cast<float>(engine.app().screenWidth());
    const auto h = static_cast<float>(engine.app().screenHeight());
    const Quad screen = quadOf({0, 0, w, h});
    for (const Element& text : all) {
        if (!text.seen || !text.isText()) continue;
        if (!contains(screen, text.shown)) faults.insert(fmt::format("{} leaves the screen", text.name()));
        // Texts on cards turned in depth are left to the eye.
        if (const Element* panel = panelOf(text, all); panel && axisAligned(panel->shown) && !onItsPanel(text, *panel))
            faults.insert(fmt::format("{} leaves its panel {}", text.name(), panel->name()));
        for (const Element& button : all) {
            if (!button.reachable || !button.owner || within(&text.graphic->object(), button.owner) ||
                sameButton(text.owner, button.owner) || !overlap(text.shown, button.rect))
                continue;
            faults.insert(fmt::format("{} lies over the button {}", text.name(), button.owner->path()));
        }
    }
}

}  // namespace

std::vector<std::string> layoutFaults(platform::Engine& engine) {
    const std::vector<Element> all = elementsOf(engine);
    std::set<std::string> faults;
    buttonsApart(all, faults);
    textsInPlace(engine, all, faults);
    std::vector<std::string> out;
    for (const std::string& f : faults) out.push_back(f + " at " + screenName(engine));
    return out;
}

std::vector<std::string> uiOver(platform::Engine& engine, const ScreenBox& area) {
    std::set<std::string> over;
    const Quad a = quadOf(area);
    for (const Element& e : elementsOf(engine)) {
        if (e.drawn && overlap(e.shown, a)) over.insert(e.name());
        if (e.reachable && e.owner && overlap(e.rect, a)) over.insert(e.owner->path());
    }
    return {over.begin(), over.end()};
}

ScreenBox projectedBounds(const platform::Engine& engine, platform::SceneObject& object) {
    const platform::Camera* camera = platform::findMainCamera(engine);
    if (!camera) return {0, 0, 0, 0};
    const auto w = static_cast<float>(engine.app().screenWidth());
    const auto h = static_cast<float>(engine.app().screenHeight());
    const platform::Mat4 viewProj =
        platform::glPerspective(camera->fieldOfView, w / h, camera->nearClip, camera->farClip) *
        platform::glViewMatrix(camera->transform());
    std::vector<Vec2> points;
    for (platform::MeshFilter* mesh : object.getComponentsInChildren<platform::MeshFilter>()) {
        if (!mesh->visible) continue;
        const platform::Mat4 toClip = viewProj * mesh->transform().worldMatrix();
        for (const platform::Vec3& p : mesh->mesh().positions) {
            const platform::Vec4 clip = toClip * platform::Vec4(p, 1);
            if (clip.w <= 0) continue;
            points.emplace_back((clip.x / clip.w + 1) / 2 * w, (clip.y / clip.w + 1) / 2 * h);
        }
    }
    return points.empty() ? ScreenBox{0, 0, 0, 0} : boxAround(points);
}

}  // namespace test
