/*
 * Runs the main menu's buttons, whose handlers sound the click and swap panels, load the garage,
 * open links, quit or change a setting. onCreated schedules InitialControl and InitialSound, which
 * carry the stored choices into the driving settings, the audio sources and the pictures. From
 * then on a settings button changes the live objects, the stored value and the pictures together,
 * so they stay in step. Soun links the two phases for sound: InitialSound fills it with authored
 * volumes, and later on/off changes scale from it.
 */
#include "frontend/MainMenuController.h"

#include <algorithm>

#include "frontend/MusicPlayer.h"
#include "frontend/Notice.h"
#include "frontend/SoundController.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "services/Ads_Manager.h"
#include "services/GameAnalytics.h"
#include "state/keys.h"

// The handler strings matter inside this class too: onCreated and ShowQuitAd pass some of them to
// invoke, so a name changed here must change there as well.
void MainMenuController::describe(platform::ClassBuilder<MainMenuController>& c) {
    c.field("click", &MainMenuController::click)
        .field("quitdialog", &MainMenuController::quitdialog)
        .field("Setting", &MainMenuController::Setting)
        .field("Menu", &MainMenuController::Menu)
        .field("blackPanel", &MainMenuController::blackPanel)
        .field("Soundaudio", &MainMenuController::Soundaudio)
        .field("Soun", &MainMenuController::Soun)
        .field("music", &MainMenuController::music)
        .field("SoundOnHovre", &MainMenuController::SoundOnHovre)
        .field("SoundOFFhover", &MainMenuController::SoundOFFhover)
        .field("soundonNrml", &MainMenuController::soundonNrml)
        .field("soundOffNRML", &MainMenuController::soundOffNRML)
        .field("tiltHovre", &MainMenuController::tiltHovre)
        .field("steeringhover", &MainMenuController::steeringhover)
        .field("tiltNrml", &MainMenuController::tiltNrml)
        .field("steeringNRML", &MainMenuController::steeringNRML)
        .field("buttonhover", &MainMenuController::buttonhover)
        .field("buttonNrml", &MainMenuController::buttonNrml)
        .field("environment", &MainMenuController::environment)
        .field("publisherPage", &MainMenuController::publisherPage)
        .field("privacyPolicy", &MainMenuController::privacyPolicy)
        .field("gamePage", &MainMenuController::gamePage)
        .field("promoA", &MainMenuController::promoA)
        .field("promoB", &MainMenuController::promoB)
        .field("notice", &MainMenuController::notice)
        .handler("play", &MainMenuController::play)
        .handler("settings", &MainMenuController::settings)
        .handler("back", &MainMenuController::back)
        .handler("Dissmissquit", &MainMenuController::Dissmissquit)
        .handler("QuitApp", &MainMenuController::QuitApp)
        .handler("QuitYes", &MainMenuController::QuitYes)
        .handler("ShowQuitAd", &MainMenuController::ShowQuitAd)
        .handler("Ads", &MainMenuController::Ads)
        .handler("more", &MainMenuController::more)
        .handler("PrivacyPolicy", &MainMenuController::PrivacyPolicy)
        .handler("Rate", &MainMenuController::Rate)
        .handler("OpenPromoA", &MainMenuController::OpenPromoA)
        .handler("OpenPromoB", &MainMenuController::OpenPromoB)
        .handler("soundOn", &MainMenuController::soundOn)
        .handler("soundOFF", &MainMenuController::soundOFF)
        .handler("TiltControl", &MainMenuController::TiltControl)
        .handler("SteeringControl", &MainMenuController::SteeringControl)
        .handler("ButtonControl", &MainMenuController::ButtonControl)
        .handler("InitialSound", &MainMenuController::InitialSound)
        .handler("InitialControl", &MainMenuController::InitialControl);
}

namespace {
// An empty handle is skipped, so a scene may leave out a panel or picture without the callers
// having to check.
void show(const platform::Handle<platform::SceneObject>& o, bool visible) {
    if (o) o->setActive(visible);
}
}  // namespace

platform::VehicleSettings& MainMenuController::vehicleSettings() {
    return engine().services().get<platform::VehicleSettings>();
}

void MainMenuController::onCreated() {
    invoke("InitialSound", kInitialSoundDelay);
    invoke("InitialControl", kInitialControlDelay);
    engine().app().setTargetFrameRate(kMenuFrameRate);
    engine().app().setSleepTimeout(platform::SleepTimeout::SystemSetting);
}

void MainMenuController::onFirstFrame() {
    show(environment, true);
    show(blackPanel, false);
    if (Ads_Manager::Instance) Ads_Manager::Instance->ShowSmallBanner();
}

// The click sounds at the main camera, or at this object when the scene has none. Its volume is
// read from the stored setting at every call, so a handler that changes the setting decides what
// is heard by whether it calls this before or after the change.
void MainMenuController::playClick() {
    const platform::Camera* camera = platform::findMainCamera(engine());
    const platform::Vec3 at = camera ? camera->transform().position() : transform().position();
    engine().services().get<platform::SoundPlayer>().playClipAtPoint(
        click, at, engine().services().get<platform::PrefsStore>().getFloat(state::kSound));
}

// Swaps the large banner for the small one as a panel closes. Without an ads manager the menu
// works the same, only with no banner.
void MainMenuController::smallBannerBack() {
    if (!Ads_Manager::Instance) return;
    Ads_Manager::Instance->HideLargeBanner();
    Ads_Manager::Instance->ShowSmallBanner();
}

void MainMenuController::play() {
    playClick();
    show(Menu, false);
    // The garage replaces this scene after the frame, so the event still goes out.
    engine().scenes().load("_Store");
    if (GameAnalytics::instance) GameAnalytics::instance->PlayGameEvent();
}

void MainMenuController::settings() {
    playClick();
    show(Setting, true);
    show(Menu, false);
}

// Nothing needs saving here, because the sound and steering buttons store each choice at the
// moment it is made.
void MainMenuController::back() {
    playClick();
    show(Menu, true);
    show(Setting, false);
    smallBannerBack();
}

void MainMenuController::Dissmissquit() {
    playClick();
    show(quitdialog, false);
    show(Menu, true);
    smallBannerBack();
}

void MainMenuController::QuitApp() {
    playClick();
    engine().quit();
}

void MainMenuController::QuitYes() {
    playClick();
    engine().quit();
}

// The quit button's own handler: its click, and the ad a moment after the question opens.
void MainMenuController::ShowQuitAd() {
    playClick();
    invoke("Ads", kQuitAdDelay);
}

// An empty address stops at the first test and never reaches openURL. Both that and a failed
// opening end at the notice, if the scene has one.
void MainMenuController::openLink(const std::string& url) {
    if (!url.empty() && engine().app().openURL(url)) return;
    if (notice) notice->Show(Notice::kLinkFailed);
}

void MainMenuController::more() {
    playClick();
    openLink(publisherPage);
}

void MainMenuController::PrivacyPolicy() {
    playClick();
    openLink(privacyPolicy);
}

void MainMenuController::Rate() {
    playClick();
    openLink(gamePage);
}

void MainMenuController::OpenPromoA() {
    playClick();
    openLink(promoA);
}

void MainMenuController::OpenPromoB() {
    playClick();
    openLink(promoB);
}

// --- sound ---

void MainMenuController::applyVolumes(float factor) {
    // A scene may list fewer authored volumes than sources; the set-up sizes the list
    // from the sources, so every source has one.
    Soun.resize(Soundaudio.size(), 0.0f);
    // The factor scales the authored volume, not the current one, so switching off loses nothing:
    // a source authored at 0.6 goes to 0 and comes back to 0.6.
    for (std::size_t k = 0; k < Soundaudio.size(); ++k)
        if (Soundaudio[k]) Soundaudio[k]->setVolume(Soun[k] * factor);
}

// The music player is looked up by its tag on each call instead of being kept in a field. If the
// object or its SoundController is missing, the call does nothing.
void MainMenuController::setMusicVolume(float volume) {
    if (platform::SceneObject* player = engine().findWithTag(kMusicTag))
        if (auto* controller = player->getComponent<SoundController>()) controller->setSound(volume);
}

// Four pictures form two pairs. With sound on, the highlighted "on" and the plain "off" show; with
// sound off, the other two do.
void MainMenuController::showSoundPictures(bool on) {
    show(SoundOnHovre, on);
    show(soundOffNRML, on);
    show(SoundOFFhover, !on);
    show(soundonNrml, !on);
}

// The order matters. The default of 1 is stored before the setting is read, so a first run starts
// with sound. ensureMusicPlayer comes before setMusicVolume, which has to find the player by its
// tag.
void MainMenuController::InitialSound() {
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    engine().services().get<platform::SoundPlayer>().setMasterVolume(1);
    if (!prefs.hasKey(state::kSound)) prefs.setFloat(state::kSound, 1.0f);
    const float sound = prefs.getFloat(state::kSound);
    showSoundPictures(sound != 0);
    ensureMusicPlayer(*this, music);
    setMusicVolume(sound);
    Soun.resize(Soundaudio.size(), 0.0f);
    // The authored volumes are captured before applyVolumes runs; otherwise it would multiply the
    // zeros that resize puts in, and the sources would stay silent.
    for (std::size_t k = 0; k < Soundaudio.size(); ++k)
        if (Soundaudio[k]) Soun[k] = Soundaudio[k]->volume;
    applyVolumes(sound);
}

// Acts only when the stored value is 0; pressed while the sound is on, it just clicks. Comparing
// floats exactly works because this class writes nothing but 0 and 1 under this key.
void MainMenuController::soundOn() {
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    if (prefs.getFloat(state::kSound) == 0.0f) {
        prefs.setFloat(state::kSound, 1.0f);
        applyVolumes(1);
        setMusicVolume(1);
        showSoundPictures(true);
    }
    // At the new setting: the first sound the player hears with it on.
    playClick();
}

void MainMenuController::soundOFF() {
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    if (prefs.getFloat(state::kSound) == 1.0f) {
        prefs.setFloat(state::kSound, 0.0f);
        applyVolumes(0);
        setMusicVolume(0);
        showSoundPictures(false);
    }
    // At the new setting, so silent once the sound is off.
    playClick();
}

// --- steering ---

void MainMenuController::showSteeringPictures(platform::SteeringMode mode) {
    using platform::SteeringMode;
    // Each mode has a highlighted and a plain picture, and exactly one of the pair is asked to
    // show. For Wheel that means steeringhover, tiltNrml and buttonNrml.
    show(tiltHovre, mode == SteeringMode::Tilt);
    show(tiltNrml, mode != SteeringMode::Tilt);
    show(steeringhover, mode == SteeringMode::Wheel);
    show(steeringNRML, mode != SteeringMode::Wheel);
    show(buttonhover, mode == SteeringMode::Buttons);
    show(buttonNrml, mode != SteeringMode::Buttons);
}

// Applies the stored choice without writing anything back. The pictures are drawn from the mode
// the settings report, not from the stored text, so they also match when no choice was recognised.
void MainMenuController::InitialControl() {
    platform::VehicleSettings& vs = vehicleSettings();
    const std::string stored = engine().services().get<platform::PrefsStore>().getString(state::kControl);
    if (stored == state::kControlTilt)
        vs.setSteeringMode(platform::SteeringMode::Tilt);
    else if (stored == state::kControlWheel)
        vs.setSteeringMode(platform::SteeringMode::Wheel);
    else if (stored == state::kControlButtons)
        vs.setSteeringMode(platform::SteeringMode::Buttons);
    // Anything else (nothing chosen yet) keeps the driving package's own default.
    showSteeringPictures(vs.steeringMode());
}

// When tilt is already in use, the press only clicks: the mode, the stored choice and the pictures
// are left alone.
void MainMenuController::TiltControl() {
    playClick();
    platform::VehicleSettings& vs = vehicleSettings();
    if (vs.useAccelerometerForSteering) return;
    vs.setSteeringMode(platform::SteeringMode::Tilt);
    engine().services().get<platform::PrefsStore>().setString(state::kControl, state::kControlTilt);
    showSteeringPictures(platform::SteeringMode::Tilt);
}

void MainMenuController::SteeringControl() {
    playClick();
    platform::VehicleSettings& vs = vehicleSettings();
    if (vs.useSteeringWheelForSteering) return;
    vs.setSteeringMode(platform::SteeringMode::Wheel);
    engine().services().get<platform::PrefsStore>().setString(state::kControl, state::kControlWheel);
    showSteeringPictures(platform::SteeringMode::Wheel);
}

void MainMenuController::ButtonControl() {
    playClick();
    platform::VehicleSettings& vs = vehicleSettings();
    // Buttons mode has no flag of its own in this test. It counts as current when neither the tilt
    // nor the wheel flag is set, and then nothing is changed or stored.
    if (!vs.useAccelerometerForSteering && !vs.useSteeringWheelForSteering) return;
    vs.setSteeringMode(platform::SteeringMode::Buttons);
    engine().services().get<platform::PrefsStore>().setString(state::kControl, state::kControlButtons);
    showSteeringPictures(platform::SteeringMode::Buttons);
}
