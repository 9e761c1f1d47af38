#pragma once
// The rectangle of a UI element: anchors in its parent's rectangle, a pivot and a size,
// placed and turned in 3D by the object's own transform (its local position is the
// offset of the pivot from the anchors). A canvas at the top maps reference units to
// screen pixels, origin at the bottom-left; a canvas with a perspective also shows
// depth (z away from the viewer), so elements farther back look smaller.
#include <array>
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class RectTransform : public Component {
    STUNT_COMPONENT(RectTransform)
public:
    static void describe(ClassBuilder<RectTransform>& c);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};

    // The rectangle's extent in its own units (anchors stretched by the parent).
    Vec2 rectSize() const;
    // Maps the element's local units (origin at its pivot) to screen pixels; the result
    // is projective under a canvas with a perspective, so go through `project`.
    Mat4 localToScreen() const;
    // A local point through `localToScreen`: screen pixels in x and y, depth in z
    // (larger is farther). w is at or below 0 for a point at or behind the eye.
    static Vec4 project(const Mat4& localToScreen, Vec2 local);
    // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> screenCorners() const;
    // False when part of the rectangle lies at or behind the eye of its canvas's
    // perspective; such an element is neither drawn nor hit.
    bool inFrontOfEye() const;
    // Whether its front is seen: false when it is turned (or mirrored) so that its back
    // faces the viewer.
    bool facesViewer() const;
    // Depth of the pivot on screen; 0 on a flat canvas.
    float screenDepth() const;
    Vec2 screenCenter() const;
    // Whether a screen point falls within the rectangle as it is seen (turned
    // rectangles look narrower).
    bool contains(Vec2 screenPoint) const;

private:
    // The parent's local-to-screen map and its rectangle in its own local units.
    void parentFrame(Mat4& toScreen, Vec2& rectMin, Vec2& rectSizeOut) const;
};

class Canvas : public Component {
    STUNT_COMPONENT(Canvas)
public:
    static void describe(ClassBuilder<Canvas>& c);

    static constexpr const char* kMatchWidthOrHeight = "matchWidthOrHeight";
    static constexpr const char* kExpand = "expand";

    Vec2 referenceResolution{1280, 720};
    // How the canvas follows the screen's shape. `kMatchWidthOrHeight` blends the two
    // ratios to the reference by `matchWidthOrHeight`; `kExpand` takes the smaller one,
    // so the whole reference area is always on the screen and the extra room goes to
    // the longer side: a screen laid out for 1280 x 720 keeps its parts apart on 4:3
    // as on 21:9.
    std::string screenMatchMode = kMatchWidthOrHeight;
    // 0 scales with the width, 1 with the height, between blends the two.
    float matchWidthOrHeight = 0.5f;
    // Higher orders draw on top and are hit first.
    int sortOrder = 0;
    // 0: flat. Above 0: the eye's distance from the canvas in reference units, looking
    // at the canvas's centre; elements then draw back to front, and of overlapping
    // elements the one nearest the eye takes the hit.
    float perspective = 0;

    float scaleFactor() const;
    // The canvas's extent in reference units.
    Vec2 canvasSize() const;
    // Reference units to screen pixels, with the perspective when there is one.
    Mat4 toScreen() const;
};

}  // namespace platform
