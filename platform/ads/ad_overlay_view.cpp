#include "platform/ads/ad_overlay_view.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/ads/ad_network.h"
#include "platform/core/engine.h"
#include "platform/input/input_model.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/key_button.h"
#include "platform/ui/rect_transform.h"

namespace platform::ads {

// Sliding off before lifting cancels the press. The answer of press() is dropped, so a control
// with nothing to act on does nothing here.
void AdControl::onPointerUp(const PointerEvent& e) {
    if (e.overPressedObject) engine().services().get<AdNetwork>().press(control);
}

namespace {

// Anchors are fractions of the parent. Equal anchors give a fixed size; spread ones stretch with
// the parent and `size` is added to that span, so {0, 1} to {1, 1} with size {0, 54} is a strip of
// full width and 54 high.
SceneObject& element(Engine& engine, SceneObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                     Vec2 size, Vec2 position) {
    SceneObject& o = engine.createObject(name, &parent);
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.size = size;
    o.transform().setLocalPosition({position.x, position.y, 0});
    return o;
}

FillImage& picture(SceneObject& o, Color color, const char* name = "") {
    auto& i = o.addComponent<FillImage>();
    i.color = color;
    i.picture = name;
    return i;
}

// Anchored and pivoted at the centre, so `position` is the offset of the text's middle from its
// parent's middle.
TextLabel& words(Engine& engine, SceneObject& parent, const char* name, Vec2 position, Vec2 size, std::string text,
                 float fontSize, Color color = {1, 1, 1, 1}, bool bold = false) {
    SceneObject& o = element(engine, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position);
    auto& t = o.addComponent<TextLabel>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    // Labels lie over tappable areas; as raycast targets they would catch the tap meant for the
    // control beneath.
    t.raycastTarget = false;
    return t;
}

// `name` must be one that AdNetwork::press knows. A misspelt one fails silently, because AdControl
// ignores the result.
AdControl& control(SceneObject& o, const char* name) {
    auto& c = o.addComponent<AdControl>();
    c.control = name;
    return c;
}

const Color kPlaceholderYellow{1.0f, 0.86f, 0.25f, 1};
// The close and skip buttons' distance from the screen's corner.
constexpr float kCornerMargin = 24;

}  // namespace

AdOverlayView::AdOverlayView(Engine& engine) {
    SceneObject& root = engine.createObject(kRootName);
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortOrder = kSortOrder;
    // The smallest scale a canvas can have on this screen: the strip is never taller
    // than the room a screen leaves for it at the top, however that screen's canvas
    // scales.
    canvas.screenMatchMode = Canvas::kExpand;
    root.addComponent<RectTransform>();
    engine.keepAcrossScenes(root);
    root_ = root.handle();

    // The banner: a strip along the top, the full width of the screen.
    SceneObject& banner = element(engine, root, "Banner", {0, 1}, {1, 1}, {0.5f, 1}, {0, kBannerHeight}, {0, 0});
    picture(banner, {0.1f, 0.1f, 0.12f, 0.94f});
    control(banner, "tap");
    words(engine, banner, "Tag", {0, 0}, {1200, 50},
          "AD PLACEHOLDER  -  Stunt Run's own stand-in banner, not a real advert", 22, kPlaceholderYellow);
    banner_ = banner.handle();

    // The interstitial: the whole screen, a tap anywhere but the close button is a tap
    // on the advert.
    SceneObject& inter = element(engine, root, "Interstitial", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    picture(inter, {0.06f, 0.08f, 0.14f, 0.97f});
    control(inter, "tap");
    words(engine, inter, "Title", {0, 120}, {1000, 80}, "FULL-SCREEN AD PLACEHOLDER", 54, kPlaceholderYellow, true);
    words(engine, inter, "Body", {0, 10}, {900, 110},
          "This is Stunt Run's own stand-in for an interstitial advert. No ad network is connected and nothing is "
          "advertised.",
          28);
    words(engine, inter, "Hint", {0, -110}, {900, 50}, "Tap here to open the pretend advertiser's page", 24,
          {0.7f, 0.75f, 0.85f, 1});
    // Its place is set with the banner's (onInput).
    SceneObject& close = element(engine, inter, "Close", {1, 1}, {1, 1}, {1, 1}, {190, 72}, {0, 0});
    picture(close, {0.85f, 0.2f, 0.2f, 1}, "panel");
    control(close, "close");
    // A player at a keyboard or a pad closes it too: the default key or the back key.
    auto& closeKeys = close.addComponent<KeyButton>();
    closeKeys.isDefault = true;
    closeKeys.keys = {std::string(kBackKey)};
    words(engine, close, "Caption", {0, 0}, {190, 72}, "X  CLOSE", 28, {1, 1, 1, 1}, true);
    interstitial_ = inter.handle();
    close_ = close.handle();
    inter.setActive(false);

    // The video: the whole screen, its countdown, a bar of the time watched, and the
    // skip button once the video lets the player skip.
    SceneObject& video = element(engine, root, "Video", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    picture(video, {0.02f, 0.02f, 0.03f, 0.98f});
    control(video, "tap");
    videoTitle_ =
        words(engine, video, "Title", {0, 130}, {1240, 80}, "VIDEO AD PLACEHOLDER", 48, kPlaceholderYellow, true)
            .handleAs<TextLabel>();
    words(engine, video, "Body", {0, 40}, {900, 80},
          "Stunt Run's own stand-in for a video advert: no ad network is connected.", 28);
    reward_ = words(engine, video, "Reward", {0, -30}, {900, 50}, "", 30, {0.5f, 1, 0.5f, 1}).handleAs<TextLabel>();
    countdown_ = words(engine, video, "Countdown", {0, -100}, {600, 60}, "", 36).handleAs<TextLabel>();
    SceneObject& track =
        element(engine, video, "Track", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {700, 12}, {0, -150});
    picture(track, {1, 1, 1, 0.2f}, "bar").raycastTarget = false;
    SceneObject& bar = element(engine, track, "Watched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& fill = picture(bar, kPlaceholderYellow, "bar");
    fill.fillMethod = "horizontal";
    fill.raycastTarget = false;
    progress_ = fill.handleAs<FillImage>();
    SceneObject& skip = element(engine, video, "Skip", {1, 0}, {1, 0}, {1, 0}, {210, 72}, {0, 0});
    picture(skip, {0.25f, 0.27f, 0.32f, 1}, "panel");
    control(skip, "skip");
    skip.addComponent<KeyButton>().keys = {std::string(kBackKey)};
    words(engine, skip, "Caption", {0, 0}, {210, 72}, "SKIP  >", 30, {1, 1, 1, 1}, true);
    video_ = video.handle();
    skip_ = skip.handle();
    video.setActive(false);
    banner.setActive(false);
}

void AdOverlayView::onInput(Engine& engine) {
    if (!root_) return;
    AdNetwork& network = engine.services().get<AdNetwork>();
    const AdOverlay& o = network.overlay();
    auto show = [](const Handle<SceneObject>& h, bool on) {
        if (SceneObject* s = h.get(); s && s->activeSelf() != on) s->setActive(on);
    };
    // The display SDK puts its banner at the top or the bottom edge.
    const bool bottom = o.bannerPosition == AdPosition::Bottom || o.bannerPosition == AdPosition::BottomLeft ||
                        o.bannerPosition == AdPosition::BottomRight;
    if (SceneObject* b = banner_.get()) {
        auto* r = b->getComponent<RectTransform>();
        r->anchorMin = {0, bottom ? 0.0f : 1.0f};
        r->anchorMax = {1, bottom ? 0.0f : 1.0f};
        r->pivot = {0.5f, bottom ? 0.0f : 1.0f};
    }
    // The close and skip buttons keep off the banner's strip, shown or not: once the
    // advert goes the banner lies there, and a second tap in the same place would open
    // the advertiser. They move only when the banner changes edge, as every transform
    // set makes the next physics step look at the whole world again.
    auto place = [](const Handle<SceneObject>& h, Vec3 at) {
        if (SceneObject* s = h.get(); s && s->transform().localPosition() != at) s->transform().setLocalPosition(at);
    };
    place(close_, {-kCornerMargin, -kCornerMargin - (bottom ? 0 : kBannerHeight), 0});
    place(skip_, {-kCornerMargin, kCornerMargin + (bottom ? kBannerHeight : 0), 0});
    const bool interstitial = o.fullScreen == AdOverlay::FullScreen::Interstitial;
    const bool video = o.fullScreen == AdOverlay::FullScreen::Video;
    show(banner_, o.bannerShown);
    show(interstitial_, interstitial);
    show(close_, interstitial);
    show(video_, video);
    show(skip_, video && o.closeVisible);
    if (!video) return;
    const bool rewarded = o.fullScreenUnit == "rewardedVideo";
    if (TextLabel* t = videoTitle_.get()) t->text = rewarded ? "REWARDED VIDEO PLACEHOLDER" : "VIDEO AD PLACEHOLDER";
    if (TextLabel* t = reward_.get()) t->text = rewarded ? "Watch to the end for $10,000" : "";
    if (TextLabel* t = countdown_.get())
        t->text = fmt::format("Ends in {} s", static_cast<int>(std::ceil(o.videoSecondsLeft - 1e-6)));
    const double total = network.config().videoSeconds;
    if (FillImage* f = progress_.get())
        f->setFillAmount(total > 0 ? static_cast<float>(1.0 - o.videoSecondsLeft / total) : 1.0f);
}

}  // namespace platform::ads
