#pragma once
// Which UI elements the player sees and can touch, bottom first. Canvases go by sort
// order and elements in their canvas's drawing order (hierarchy order, or back to front
// on a canvas in depth), with one exception: a modal panel. While one
// is open it lies above everything else of its canvas and of the canvases below, shades
// the whole screen, hides those elements and takes every touch meant for them; only
// canvases sorted above it (an advert's layer) still draw and take touches over it.
// The draw list and the pointer dispatch both read this, so what is seen is what is hit.
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Canvas;
class Engine;
class Graphic;

// Marks a UI element as a modal panel (a pause or an end-of-mission dialog).
class ModalPanel : public Component {
    STUNT_COMPONENT(ModalPanel)
public:
    static void describe(ClassBuilder<ModalPanel>& c);

    // Laid over the whole screen behind the panel.
    Color shade{0, 0, 0, 0.55f};
};

struct UiLayers {
    // Elements to draw, bottom first: active, enabled and not covered by a modal.
    std::vector<Graphic*> elements;
    // The top-level canvas each element draws on, one for each of `elements`.
    std::vector<const Canvas*> canvases;
    // The open modal panel on top, or null; its shade lies over the whole screen just
    // under the first element of the list (everything beneath it is left out).
    const ModalPanel* modal = nullptr;
};

// Starts from the canvases the engine's `UiSystem` keeps; none without one.
UiLayers uiLayers(const Engine& engine);

}  // namespace platform
