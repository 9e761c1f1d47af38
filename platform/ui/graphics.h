#pragma once
// What a UI element shows: a picture with a colour and a fill amount, or a text.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Graphic : public Component {
public:
    Color color;
    // Whether the pointer can hit it.
    bool raycastTarget = true;
    // Hidden (and not hit) while it is turned away from the viewer, like a label on a
    // card seen from behind; shown either way when false.
    bool hideBackFace = false;

    const Color& getColor() const { return color; }
    void setColor(const Color& c) { color = c; }

protected:
    template <class T>
    static void describeGraphic(ClassBuilder<T>& c) {
        c.field("color", &T::color).field("raycastTarget", &T::raycastTarget).field("hideBackFace", &T::hideBackFace);
    }
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

// A UI image whose fill amount always stays within [0, 1] (health, time, rating,
// nitro, progress and load bars).
class FillImage : public Graphic {
    STUNT_COMPONENT(FillImage)
public:
    static void describe(ClassBuilder<FillImage>& c);

    std::string picture;
    std::string fillMethod = "none";  // none, horizontal, vertical, radial

    float fillAmount() const { return fill_; }
    void setFillAmount(float amount);
    FillMethod method() const;

    void onCreated() override;

private:
    friend struct FillImageAccess;
    float fill_ = 1.0f;
    float sceneFill_ = 1.0f;
};

class TextLabel : public Graphic {
    STUNT_COMPONENT(TextLabel)
public:
    static void describe(ClassBuilder<TextLabel>& c);

    std::string text;
    float fontSize = 32;
    std::string alignment = "center";  // left, center, right
    bool bold = false;

    void setText(std::string t) { text = std::move(t); }
};

}  // namespace platform
