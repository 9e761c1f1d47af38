#pragma once
// The one controller of a mission: from the scene's creation through ignition, the
// boost tutorial, pause and resume, to completion or failure and the ways out.
#include <array>
#include <string>
#include <string_view>

#include "platform/audio/sound_player.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/render/camera.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/vehicle_controller.h"
#include "runs/run_file.h"

class carCrashManager;
class Timer;

class GameManager : public platform::Component {
    STUNT_COMPONENT(GameManager)
public:
    static void describe(platform::ClassBuilder<GameManager>& c);

    // Cash paid for each level, from level 1; level 13 pays 80000, not 8000.
    static constexpr std::array<int, 19> kLevelRewards = {8000,  9000,  9000,  10000, 10000, 10000, 10000,
                                                          11000, 10000, 12000, 9000,  10000, 80000, 10000,
                                                          12000, 12000, 12000, 12000, 12000};
    static constexpr double kTutorialDelay = 3.0;
    static constexpr double kPauseFreezeDelay = 0.05;
    static constexpr double kEndingFreezeDelay = 0.1;
    static constexpr double kFailurePanelDelay = 1.5;

    // The controller of the loaded scene.
    static inline GameManager* instance = nullptr;
    static inline bool mf = false;  // the mission has failed
    static inline bool mc = false;  // the mission is completed
    static inline bool p = false;   // the game is paused

    platform::Handle<platform::SceneObject> IgnitionButton;
    platform::Handle<platform::SceneObject> CarControls;
    platform::Handle<platform::VehicleController> vehicle;
    platform::Handle<carCrashManager> _carCrashManager;
    platform::Handle<platform::SceneObject> MissionComplete;
    platform::Handle<platform::SceneObject> MissionFail;
    platform::Handle<platform::SceneObject> Pause;
    platform::Handle<platform::SceneObject> GamePlayUI;
    platform::Handle<platform::SceneObject> controlsUI;
    std::string click = "click";
    // The drive's music, and what the end panels play in its place.
    platform::Handle<platform::AudioSource> driveMusic;
    std::string completeStinger = "complete_stinger";
    std::string failStinger = "fail_stinger";
    platform::Handle<Timer> tm;
    platform::Handle<platform::SceneObject> NosTutorial;
    platform::Handle<platform::TextLabel> cashText;
    platform::Handle<platform::FillImage> starsImage;
    platform::Handle<platform::Camera> mainCamera;
    // On the failure panel: why the run ended (TIME OVER, STUCK, WRECKED, TOO SLOW).
    platform::Handle<platform::TextLabel> FailReason;
    std::string failReason;
    // What the panel says for a failure that named no reason, so it never stands empty.
    static constexpr const char* kNoReason = "GAME OVER";
    // Store pages of the publisher's other games.
    std::string promoA;
    std::string promoB;

    void StartEngine();
    void pause();
    void unpause();
    void replay();
    void Menu();
    void next();
    void OpenPromoA();
    void OpenPromoB();
    void MissionCompleted();
    void MissionFailed();
    // A failure that says why; the first reason of a run is the one shown.
    void MissionFailedBecause(std::string reason);
    // A replay skipped to its end: the end panel the run showed, with its figures.
    void showRecordedEnd(const runs::RunOutcome& outcome);
    void Nostut();
    int GetLevelReward() const;

    void onCreated() override;
    void onFirstFrame() override;
    void onDestroyed() override;

private:
    void mediation();
    void dialg();
    void Hide_LargeBanner();
    void playClick();
    void playStinger(const std::string& stinger);
    void setUploadBudget(int buffer, int slice);
    int currentLevel() const;
    // Whether this scene re-drives a recorded run rather than being played.
    bool replaying();
    // The health and the countdown's bar as the display shows them (full when missing).
    float healthShown() const;
    float timeShown() const;
    // Tells the run's recorder how the mission ended.
    void endRun(std::string_view result, float rating, float health, float timeLeft);
    // The completion panel's times and ratings: this run's and the level's best.
    void showRunResult(int level);
};
