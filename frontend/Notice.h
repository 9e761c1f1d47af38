#pragma once
// A short line that tells the player why a press did nothing: "NOT ENOUGH CASH: $12,000
// MORE", "FINISH LEVEL 3 FIRST", "COULDN'T OPEN THE PAGE". It shows with the refusal
// sound, holds a moment and fades out; a second refusal while one shows starts afresh
// with its own text. It counts unscaled time, so a frozen game never keeps it up. The
// component stays on an object that is always active; what it shows is its `plate`,
// hidden while no notice is up, with the `text` on it.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/ui/graphics.h"

class Notice : public platform::Component {
    STUNT_COMPONENT(Notice)
public:
    static void describe(platform::ClassBuilder<Notice>& c);

    // What a link that did not open says, wherever it was pressed.
    static constexpr const char* kLinkFailed = "COULDN'T OPEN THE PAGE";

    platform::Handle<platform::SceneObject> plate;
    platform::Handle<platform::TextLabel> text;
    std::string sound = "refusal";
    // Seconds at full strength, then seconds of fading out: long enough to read a few
    // words, short enough that the next press is never covered.
    float holdSeconds = 1.8f;
    float fadeSeconds = 0.6f;

    // Shows `message` (also bound by name, with the message as the binding's argument).
    void Show(std::string message);
    bool showing() const { return showing_; }
    const std::string& message() const { return message_; }

    void onCreated() override;
    void onFrame() override;

private:
    void fadeTo(float strength);

    std::string message_;
    bool showing_ = false;
    double shownFor_ = 0;
    // The authored alphas, which a fade scales.
    float plateAlpha_ = 1;
    float textAlpha_ = 1;
};
