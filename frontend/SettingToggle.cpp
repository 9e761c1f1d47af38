/*
 * Flips one integer setting in the preferences store and redraws a caption and a face from it. The
 * value is not cached here: on() reads the store at each call, so a change made elsewhere shows at
 * the next showState.
 */
#include "frontend/SettingToggle.h"

#include "frontend/UiSound.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

void SettingToggle::describe(platform::ClassBuilder<SettingToggle>& c) {
    c.field("key", &SettingToggle::key)
        .field("caption", &SettingToggle::caption)
        .field("onText", &SettingToggle::onText)
        .field("offText", &SettingToggle::offText)
        .field("face", &SettingToggle::face)
        .field("onColor", &SettingToggle::onColor)
        .field("offColor", &SettingToggle::offColor)
        .handler("toggle", &SettingToggle::toggle)
        .check([](const SettingToggle& t) -> std::string { return t.key.empty() ? "a key of the store" : ""; });
}

bool SettingToggle::on() {
    // Any value but 0 counts as on, so a stored 2 reads as on and the next toggle writes 0.
    return engine().services().get<platform::PrefsStore>().getInt(key, state::switchDefault(key)) != 0;
}

void SettingToggle::onFirstFrame() { showState(); }

void SettingToggle::toggle() {
    playUiSound(*this, "click");
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    // Kept with the other settings when the store flushes (quit, the background).
    prefs.setInt(key, on() ? 0 : 1);
    // Must follow the write, because showState reads the setting back from the store.
    showState();
}

void SettingToggle::showState() {
    const bool shown = on();
    if (platform::TextLabel* text = caption.get()) text->setText(shown ? onText : offText);
    if (platform::FillImage* image = face.get()) image->setColor(shown ? onColor : offColor);
}
