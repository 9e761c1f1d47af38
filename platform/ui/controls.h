#pragma once
// Controls the pointer acts on: a button that clicks, and pointer bindings that call
// handlers on pointer down, enter, exit and up.
#include <string>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/ui/handler_binding.h"

namespace platform {

struct PointerEvent {
    int fingerId = 0;
    Vec2 position{0, 0};  // screen pixels, origin at the bottom-left
    // For an up: whether the finger was lifted over the object it went down on.
    bool overPressedObject = false;
};

// A button: shows its pressed picture while held, and clicks when the finger is
// lifted over it while it is interactable.
class UiButton : public Component {
    STUNT_COMPONENT(UiButton)
public:
    static void describe(ClassBuilder<UiButton>& c);

    bool interactable = true;
    std::string normalPicture;
    std::string pressedPicture;
    std::vector<HandlerBinding> onClick;

    bool pressed() const { return pressed_; }
    void setNormalPicture(std::string picture);
    void setPressedPicture(std::string picture);

    bool receivesPointer() const override { return true; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onCreated() override;

private:
    void showPicture();
    bool pressed_ = false;
};

class PointerBinding : public Component {
    STUNT_COMPONENT(PointerBinding)
public:
    static void describe(ClassBuilder<PointerBinding>& c);

    std::vector<HandlerBinding> down;
    std::vector<HandlerBinding> enter;
    std::vector<HandlerBinding> exit;
    std::vector<HandlerBinding> up;

    bool receivesPointer() const override { return true; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerEnter(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
};

}  // namespace platform
