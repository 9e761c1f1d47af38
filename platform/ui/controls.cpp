/*
 * Turns pointer events into handler calls and, for a button, into a change of picture. A button
 * remembers a press in pressed_ between down and up, and a change of that flag or of a picture
 * name goes through showPicture, which writes to the FillImage on the same object. PointerBinding
 * keeps no such state: an event fires its own list of bindings.
 */
#include "platform/ui/controls.h"

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/ui/graphics.h"

namespace platform {

void UiButton::describe(ClassBuilder<UiButton>& c) {
    c.field("interactable", &UiButton::interactable)
        .field("normalPicture", &UiButton::normalPicture)
        .field("pressedPicture", &UiButton::pressedPicture)
        .field("onClick", &UiButton::onClick);
}

void UiButton::onCreated() { showPicture(); }

void UiButton::setNormalPicture(std::string picture) {
    normalPicture = std::move(picture);
    showPicture();
}

void UiButton::setPressedPicture(std::string picture) {
    pressedPicture = std::move(picture);
    showPicture();
}

void UiButton::showPicture() {
    auto* image = getComponent<FillImage>();
    if (!image) return;
    // An empty pressedPicture leaves the normal one up while held; if that is empty too, the image
    // keeps the picture it already has.
    const std::string& wanted = pressed_ && !pressedPicture.empty() ? pressedPicture : normalPicture;
    if (!wanted.empty()) image->picture = wanted;
}

void UiButton::onPointerDown(const PointerEvent&) {
    if (!interactable) return;
    pressed_ = true;
    showPicture();
}

void UiButton::onPointerUp(const PointerEvent& e) {
    // Read before it is cleared, and cleared before the early return, so a button switched off
    // while held still drops its pressed picture.
    const bool wasPressed = pressed_;
    pressed_ = false;
    showPicture();
    // A down that came while not interactable never set pressed_, so enabling the button before
    // the finger lifts gives no click.
    if (!wasPressed || !interactable || !e.overPressedObject) return;
    // A handler may leave the scene or destroy this button; bindings are copied first.
    const auto bindings = onClick;
    for (const auto& b : bindings) b.fire();
}

void PointerBinding::describe(ClassBuilder<PointerBinding>& c) {
    c.field("down", &PointerBinding::down)
        .field("enter", &PointerBinding::enter)
        .field("exit", &PointerBinding::exit)
        .field("up", &PointerBinding::up);
}

namespace {
void fireAll(const std::vector<HandlerBinding>& list) {
    // A handler may change the bindings it was fired from; the walk goes over a copy.
    const auto copy = list;  // NOLINT(performance-unnecessary-copy-initialization)
    for (const auto& b : copy) b.fire();
}
}  // namespace

void PointerBinding::onPointerDown(const PointerEvent&) { fireAll(down); }
void PointerBinding::onPointerEnter(const PointerEvent&) { fireAll(enter); }
void PointerBinding::onPointerExit(const PointerEvent&) { fireAll(exit); }
void PointerBinding::onPointerUp(const PointerEvent&) { fireAll(up); }

}  // namespace platform
