/*
 * Builds a full-screen overlay once, hidden, and keeps it across scene changes. The per-frame
 * input step then compares the window's height with its width and shows or hides that same
 * overlay, so turning the device takes effect without a scene load.
 */
#include "app/portrait_hint.h"

#include "platform/core/engine.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layers.h"

namespace app {

PortraitHint::PortraitHint(platform::Engine& engine) {
    using namespace platform;
    SceneObject& root = engine.createObject(kRootName);
    auto& canvas = root.addComponent<Canvas>();
    // Above the scenes' canvases and the ad layer.
    canvas.sortOrder = 2000;
    canvas.referenceResolution = {720, 1280};
    root.addComponent<RectTransform>();
    SceneObject& panel = engine.createObject("Panel", &root);
    auto& r = panel.addComponent<RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    panel.addComponent<ModalPanel>().shade = {0.04f, 0.05f, 0.08f, 0.96f};
    SceneObject& text = engine.createObject("Text", &panel);
    auto& tr = text.addComponent<RectTransform>();
    tr.size = {690, 300};
    auto& t = text.addComponent<TextLabel>();
    t.text = "Turn your screen sideways\nStunt Run is played in landscape";
    t.fontSize = 36;
    t.bold = true;
    t.raycastTarget = true;  // takes the touches meant for the game below
    engine.keepAcrossScenes(root);
    root_ = root.handle();
    root.setActive(false);
}

void PortraitHint::onInput(platform::Engine& engine) {
    // Without the overlay object there is nothing to switch, so the step ends here.
    platform::SceneObject* root = root_.get();
    if (!root) return;
    // A square window counts as landscape: 720 by 720 leaves the hint hidden, 720 by 721 shows it.
    const bool portrait = engine.app().screenHeight() > engine.app().screenWidth();
    // The object is switched only when the orientation differs from its current state, not on
    // every frame.
    if (root->activeSelf() != portrait) root->setActive(portrait);
}

}  // namespace app
