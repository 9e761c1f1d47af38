/*
 * Binds the scene fields of images and labels, and keeps an image's live fill amount within 0 to
 * 1.
 */
#include "platform/ui/graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codec.h"

namespace platform {

void FillImage::describe(ClassBuilder<FillImage>& c) {
    describeGraphic(c);
    c.field("picture", &FillImage::picture)
        .field("fillMethod", &FillImage::fillMethod)
        .field("fillAmount", &FillImage::sceneFill_);
}

void FillImage::setFillAmount(float amount) {
    // A NaN (0/0 from a damaged table) shows an empty bar rather than poisoning it.
    fill_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

// The scene's value passes through the setter's checks here; later setFillAmount calls change
// fill_ and leave sceneFill_ as it was.
void FillImage::onCreated() { setFillAmount(sceneFill_); }

// Names must match exactly, in lower case; any other string, the empty one included, means no fill
// method.
FillMethod FillImage::method() const {
    if (fillMethod == "horizontal") return FillMethod::Horizontal;
    if (fillMethod == "vertical") return FillMethod::Vertical;
    if (fillMethod == "radial") return FillMethod::Radial;
    return FillMethod::None;
}

void TextLabel::describe(ClassBuilder<TextLabel>& c) {
    describeGraphic(c);
    c.field("text", &TextLabel::text)
        .field("fontSize", &TextLabel::fontSize)
        .field("alignment", &TextLabel::alignment)
        .field("bold", &TextLabel::bold);
}

}  // namespace platform
