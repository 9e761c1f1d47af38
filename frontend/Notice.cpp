/*
 * Puts a message on a plate and fades both out on a clock that ignores time scale. Creation
 * remembers the authored alphas and hides the plate, Show restores full strength and restarts the
 * count, and the frame step holds, then scales the alphas down until it hides the plate again.
 */
#include "frontend/Notice.h"

#include <nlohmann/json.hpp>

#include "frontend/UiSound.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

void Notice::describe(platform::ClassBuilder<Notice>& c) {
    c.field("plate", &Notice::plate)
        .field("text", &Notice::text)
        .field("sound", &Notice::sound)
        .field("holdSeconds", &Notice::holdSeconds)
        .field("fadeSeconds", &Notice::fadeSeconds)
        .handler("Show", &Notice::Show);
}

// Read before a fade has scaled the alphas; taken later, a half-faded value would become the new
// full strength.
void Notice::onCreated() {
    if (plate)
        if (const auto* image = plate->getComponent<platform::FillImage>()) plateAlpha_ = image->getColor().a;
    if (text) textAlpha_ = text->getColor().a;
    if (plate) plate->setActive(false);
}

void Notice::Show(std::string message) {
    message_ = std::move(message);
    showing_ = true;
    shownFor_ = 0;
    if (text) text->setText(message_);
    fadeTo(1);
    if (plate) plate->setActive(true);
    engine().trace().emit("notice", {{"text", message_}});
    playUiSound(*this, sound);
}

void Notice::onFrame() {
    if (!showing_) return;
    shownFor_ += engine().clock().unscaledDeltaTime();
    const double fading = shownFor_ - holdSeconds;
    if (fading < 0) return;
    // With the defaults, 2.1 s gives fading 0.3 and strength 1 - 0.3 / 0.6 = 0.5. A fadeSeconds of
    // 0 ends here, before the division.
    if (fading >= fadeSeconds) {
        showing_ = false;
        if (plate) plate->setActive(false);
        return;
    }
    fadeTo(static_cast<float>(1 - fading / fadeSeconds));
}

void Notice::fadeTo(float strength) {
    if (plate)
        if (auto* image = plate->getComponent<platform::FillImage>()) {
            platform::Color c = image->getColor();
            c.a = plateAlpha_ * strength;
            image->setColor(c);
        }
    if (text) {
        platform::Color c = text->getColor();
        c.a = textAlpha_ * strength;
        text->setColor(c);
    }
}
