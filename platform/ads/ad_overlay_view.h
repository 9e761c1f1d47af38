#pragma once
// The ad network's overlay on screen, in a window: a top layer of its own (a canvas
// sorted above every scene's, kept across scenes) showing the banner strip, the
// full-screen interstitial with its close button, and the video with its countdown and
// a skip button once it can be skipped. A tap on the ad counts as a tap on the ad. The
// texts say plainly that these are the game's own placeholders, not real adverts.
// Headless runs do without it: there the overlay stays data for scripts and tests.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/system.h"

namespace platform {
class SceneObject;
class TextLabel;
class FillImage;
}  // namespace platform

namespace platform::ads {

// A control of the overlay: lifting the finger over it presses the network's control
// of that name ("close", "tap", "skip").
class AdControl : public Component {
    STUNT_COMPONENT(AdControl)
public:
    std::string control;

    bool receivesPointer() const override { return true; }
    void onPointerUp(const PointerEvent& e) override;
};

class AdOverlayView final : public System {
public:
    // Sorted above every scene's canvas, so an advert covers even an open dialog.
    static constexpr int kSortOrder = 1000;
    static constexpr const char* kRootName = "AdLayer";
    // The banner strip's height in the layer's units.
    static constexpr float kBannerHeight = 54;

    explicit AdOverlayView(Engine& engine);
    // After the network has moved on this frame: shows what it shows.
    void onInput(Engine& engine) override;

private:
    Handle<SceneObject> root_, banner_, interstitial_, close_, video_, skip_;
    Handle<TextLabel> videoTitle_, countdown_, reward_;
    Handle<FillImage> progress_;
};

}  // namespace platform::ads
