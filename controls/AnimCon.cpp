/*
 * Holds a panel's animation back by a timer and puts the panel back to its hidden state when it
 * closes. Being shown queues "activ" by name, so that string must match the one registered in
 * describe.
 */
#include "controls/AnimCon.h"

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/ui/graphics.h"

void AnimCon::describe(platform::ClassBuilder<AnimCon>& c) {
    c.field("Anim", &AnimCon::Anim).field("Delay", &AnimCon::Delay).handler("activ", &AnimCon::activ);
}

void AnimCon::onEnabled() { invoke("activ", Delay); }

void AnimCon::activ() {
    if (Anim) Anim->setEnabled(true);
}

namespace {
template <class G>
void clearAlpha(G& graphic) {
    // Only alpha is replaced; red, green and blue are read first and written back unchanged.
    platform::Color c = graphic.getColor();
    c.a = 0;
    graphic.setColor(c);
}
}  // namespace

void AnimCon::onDisabled() {
    // The panel is being hidden, so its children count as inactive already: take them all.
    if (auto* own = getComponent<platform::FillImage>()) clearAlpha(*own);
    for (auto* image : object().getComponentsInChildren<platform::FillImage>(true)) clearAlpha(*image);
    for (auto* label : object().getComponentsInChildren<platform::TextLabel>(true)) clearAlpha(*label);
    // Left enabled, the animator would already be on at the next showing, and Delay would hold
    // nothing back.
    if (Anim) Anim->setEnabled(false);
}
