/*
 * Copies a source image's fill to the image beside it and to a label, each time refresh() runs.
 */
#include "platform/ui/fill_mirror.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/field_codec.h"
#include "platform/ui/graphics.h"

namespace platform {

void FillMirror::describe(ClassBuilder<FillMirror>& c) {
    c.field("source", &FillMirror::source).field("label", &FillMirror::label).field("caption", &FillMirror::caption);
}

std::string FillMirror::readout(const std::string& caption, float fill) {
    // Rounds to the nearest percent, so 0.996 reads 100%.
    const int percent = static_cast<int>(std::lround(std::clamp(fill, 0.0f, 1.0f) * 100));
    return caption.empty() ? fmt::format("{}%", percent) : fmt::format("{} {}%", caption, percent);
}

void FillMirror::refresh() {
    const FillImage* from = source.get();
    if (!from) return;
    // A mirror whose source is its own image leaves the fill alone but still writes the label.
    if (auto* own = getComponent<FillImage>(); own && own != from) own->setFillAmount(from->fillAmount());
    if (TextLabel* t = label.get()) t->text = readout(caption, from->fillAmount());
}

}  // namespace platform
