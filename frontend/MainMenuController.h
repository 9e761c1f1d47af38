#pragma once
// The main menu: play, settings, links and quit. It owns the two settings the rest of
// the game reads: "sound" (1 on, 0 off) and "control" (the steering mode, applied to
// the driving package's shared settings).
#include <string>
#include <vector>

#include "platform/audio/sound_player.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/prefab.h"
#include "platform/vehicle/vehicle_settings.h"

class Notice;

class MainMenuController : public platform::Component {
    STUNT_COMPONENT(MainMenuController)
public:
    static void describe(platform::ClassBuilder<MainMenuController>& c);

    static constexpr double kInitialSoundDelay = 0.2;
    // Before the sound set-up, so the steering pictures are right when it runs.
    static constexpr double kInitialControlDelay = 0.15;
    static constexpr double kQuitAdDelay = 0.2;
    static constexpr int kMenuFrameRate = 30;

    std::string click = "click";
    platform::Handle<platform::SceneObject> quitdialog;
    platform::Handle<platform::SceneObject> Setting;
    platform::Handle<platform::SceneObject> Menu;
    platform::Handle<platform::SceneObject> blackPanel;
    std::vector<platform::Handle<platform::AudioSource>> Soundaudio;
    // The authored volume of each source of Soundaudio, captured by the sound set-up.
    std::vector<float> Soun;
    platform::Prefab music;
    platform::Handle<platform::SceneObject> SoundOnHovre;
    platform::Handle<platform::SceneObject> SoundOFFhover;
    platform::Handle<platform::SceneObject> soundonNrml;
    platform::Handle<platform::SceneObject> soundOffNRML;
    platform::Handle<platform::SceneObject> tiltHovre;
    platform::Handle<platform::SceneObject> steeringhover;
    platform::Handle<platform::SceneObject> tiltNrml;
    platform::Handle<platform::SceneObject> steeringNRML;
    platform::Handle<platform::SceneObject> buttonhover;
    platform::Handle<platform::SceneObject> buttonNrml;
    platform::Handle<platform::SceneObject> environment;
    // Where the links lead; a link that does not open (an empty one included) says so
    // on the notice.
    std::string publisherPage;
    std::string privacyPolicy;
    std::string gamePage;
    std::string promoA;
    std::string promoB;
    platform::Handle<Notice> notice;

    void onCreated() override;
    void onFirstFrame() override;

    void play();
    void settings();
    void back();
    void Dissmissquit();
    void QuitApp();
    void QuitYes();
    void ShowQuitAd();
    void Ads() {}
    void more();
    void PrivacyPolicy();
    void Rate();
    void OpenPromoA();
    void OpenPromoB();
    void soundOn();
    void soundOFF();
    void TiltControl();
    void SteeringControl();
    void ButtonControl();

    void InitialSound();
    void InitialControl();

private:
    void playClick();
    void smallBannerBack();
    void openLink(const std::string& url);
    void applyVolumes(float factor);
    void setMusicVolume(float volume);
    void showSoundPictures(bool on);
    void showSteeringPictures(platform::SteeringMode mode);
    platform::VehicleSettings& vehicleSettings();
};
