/*
 * Works out where UI rectangles land on the screen. Each RectTransform asks parentFrame for its
 * parent's map and rectangle, which climbs the hierarchy until it meets a canvas or runs out of
 * rectangles, then adds its own anchors, pivot and transform. Corners, facing, depth and hit tests
 * all come from that map through project. Nothing is cached, so results follow the current fields,
 * and each call repeats the climb.
 */
#include "platform/ui/rect_transform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace platform {

void RectTransform::describe(ClassBuilder<RectTransform>& c) {
    c.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("size", &RectTransform::size);
}

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder)
        .field("perspective", &Canvas::perspective)
        .check([](const Canvas& canvas) -> std::string {
            if (canvas.screenMatchMode == kMatchWidthOrHeight || canvas.screenMatchMode == kExpand) return "";
            return fmt::format("screenMatchMode \"{}\" or \"{}\"", kMatchWidthOrHeight, kExpand);
        });
}

// The blend is done on logarithms, so doubling one ratio and halving the other cancel out. With a
// 1280x720 reference on a 2560x720 screen the ratios are 2 and 1: a match of 0.5 gives about 1.41,
// and kExpand gives 1.
float Canvas::scaleFactor() const {
    const Application& app = engine().app();
    const float w = static_cast<float>(app.screenWidth()) / referenceResolution.x;
    const float h = static_cast<float>(app.screenHeight()) / referenceResolution.y;
    if (screenMatchMode == kExpand) return std::min(w, h);
    return std::exp(std::log(w) * (1 - matchWidthOrHeight) + std::log(h) * matchWidthOrHeight);
}

Vec2 Canvas::canvasSize() const {
    const Application& app = engine().app();
    const float s = scaleFactor();
    return {static_cast<float>(app.screenWidth()) / s, static_cast<float>(app.screenHeight()) / s};
}

Mat4 Canvas::toScreen() const {
    const float s = scaleFactor();
    const Mat4 scaled = glm::scale(Mat4(1.0f), Vec3(s, s, s));
    if (!(perspective > 0)) return scaled;
    // The eye stands `perspective` in front of the screen's centre: a point at depth z
    // shrinks toward the centre by perspective / (perspective + z); z itself is kept
    // for ordering.
    const Application& app = engine().app();
    const Vec3 centre(static_cast<float>(app.screenWidth()) / 2, static_cast<float>(app.screenHeight()) / 2, 0);
    Mat4 divide(1.0f);
    // This makes w = 1 + z / (perspective * s). Depth has already been scaled to pixels here, so
    // the eye's distance is scaled by s as well. With a perspective of 1000, a point 1000 units
    // back gets w = 2 and lands half as far from the centre.
    divide[2][3] = 1.0f / (perspective * s);
    return glm::translate(Mat4(1.0f), centre) * divide * glm::translate(Mat4(1.0f), -centre) * scaled;
}

void RectTransform::parentFrame(Mat4& toScreen, Vec2& rectMin, Vec2& rectSizeOut) const {
    SceneObject* parent = object().parent();
    if (parent) {
        // A parent that carries both components counts as the canvas, so its own RectTransform
        // doesn't affect its children.
        if (auto* rect = parent->getComponent<RectTransform>(); rect && !parent->getComponent<Canvas>()) {
            toScreen = rect->localToScreen();
            rectSizeOut = rect->rectSize();
            // Local units start at the pivot: a parent 200 wide with pivot 0.5 begins at -100.
            rectMin = -rect->pivot * rectSizeOut;
            return;
        }
        if (auto* canvas = parent->getComponent<Canvas>()) {
            toScreen = canvas->toScreen();
            rectMin = {0, 0};
            rectSizeOut = canvas->canvasSize();
            return;
        }
    }
    // Not under a canvas: reference units are pixels of a 1280x720 screen.
    toScreen = Mat4(1.0f);
    rectMin = {0, 0};
    rectSizeOut = {static_cast<float>(engine().app().screenWidth()), static_cast<float>(engine().app().screenHeight())};
}

Vec2 RectTransform::rectSize() const {
    Mat4 m;
    Vec2 pmin, psize;
    parentFrame(m, pmin, psize);
    // With equal anchors this is just size. Anchors 0 and 1 in a parent 500 wide with a size of
    // -20 give 480.
    return (anchorMax - anchorMin) * psize + size;
}

Mat4 RectTransform::localToScreen() const {
    Mat4 toScreen;
    Vec2 pmin, psize;
    parentFrame(toScreen, pmin, psize);
    const Vec2 anchorRef = pmin + (anchorMin + (anchorMax - anchorMin) * pivot) * psize;
    const Transform& t = transform();
    // Translation, then rotation, then scale, so the element turns and grows about its pivot, and
    // its children inherit both.
    Mat4 m = glm::translate(toScreen, Vec3(anchorRef, 0) + t.localPosition());
    m = m * glm::mat4_cast(t.localRotation());
    return glm::scale(m, t.localScale());
}

Vec4 RectTransform::project(const Mat4& m, Vec2 local) {
    const Vec4 p = m * Vec4(local, 0, 1);
    // Dividing by a w of zero or less would blow up or mirror the point, so it comes back
    // undivided; callers must look at w before trusting x and y.
    if (p.w <= 0) return p;
    return {p.x / p.w, p.y / p.w, p.z, p.w};
}

std::array<Vec3, 4> RectTransform::screenCorners() const {
    const Mat4 m = localToScreen();
    const Vec2 s = rectSize();
    const Vec2 lo = -pivot * s;
    const Vec2 hi = lo + s;
    auto at = [&](float x, float y) { return Vec3(project(m, {x, y})); };
    return {at(lo.x, lo.y), at(lo.x, hi.y), at(hi.x, hi.y), at(hi.x, lo.y)};
}

bool RectTransform::inFrontOfEye() const {
    const Mat4 m = localToScreen();
    const Vec2 s = rectSize();
    const Vec2 lo = -pivot * s;
    const Vec2 hi = lo + s;
    // A sliver in front of the eye still counts as behind it: it would fill the screen.
    constexpr float kNearest = 1e-3f;
    for (Vec2 corner : {lo, Vec2(lo.x, hi.y), hi, Vec2(hi.x, lo.y)})
        if (project(m, corner).w <= kNearest) return false;
    return true;
}

bool RectTransform::facesViewer() const {
    const auto c = screenCorners();
    // Seen from the front, bottom-left -> top-left -> top-right turns clockwise on a
    // y-up screen; seen from behind it turns the other way.
    const Vec2 up(c[1] - c[0]), across(c[2] - c[0]);
    // An upright 100x50 rectangle has up (0, 50) and the diagonal across (100, 50), giving 0 * 50
    // - 50 * 100 = -5000, its front. Edge-on gives 0, which counts as not facing.
    return up.x * across.y - up.y * across.x < 0;
}

float RectTransform::screenDepth() const { return project(localToScreen(), {0, 0}).z; }

Vec2 RectTransform::screenCenter() const {
    const auto c = screenCorners();
    return Vec2((c[0] + c[1] + c[2] + c[3]) / 4.0f);
}

bool RectTransform::contains(Vec2 p) const {
    // Corners at or behind the eye are not properly projected, so the edge test below would mean
    // nothing for them.
    if (!inFrontOfEye()) return false;
    const auto c = screenCorners();
    // Inside a convex quad: the point lies on the same side of all four edges.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a(c[static_cast<std::size_t>(i)]);
        const Vec2 b(c[static_cast<std::size_t>((i + 1) % 4)]);
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A point exactly on an edge's line favours neither side, so the border counts as inside.
        if (cross == 0) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    // The sign is still 0 when no edge gave a side, as for a rectangle scaled down to a single
    // point, and that is no hit.
    return sign != 0;
}

}  // namespace platform
