#include "mission/GameManager.h"

#include <nlohmann/json.hpp>

#include "frontend/MusicPlayer.h"
#include "mission/Timer.h"
#include "mission/carCrashManager.h"
#include "mission/carselector.h"
#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/car_audio.h"
#include "runs/RunRecorder.h"
#include "runs/RunResult.h"
#include "runs/run_archive.h"
#include "runs/run_timeline.h"
#include "services/Ads_Manager.h"
#include "services/GameAnalytics.h"
#include "state/cash.h"
#include "state/keys.h"

void GameManager::describe(platform::ClassBuilder<GameManager>& c) {
    c.field("IgnitionButton", &GameManager::IgnitionButton)
        .field("CarControls", &GameManager::CarControls)
        .field("MissionComplete", &GameManager::MissionComplete)
        .field("MissionFail", &GameManager::MissionFail)
        .field("Pause", &GameManager::Pause)
        .field("GamePlayUI", &GameManager::GamePlayUI)
        .field("controlsUI", &GameManager::controlsUI)
        .field("click", &GameManager::click)
        .field("driveMusic", &GameManager::driveMusic)
        .field("completeStinger", &GameManager::completeStinger)
        .field("failStinger", &GameManager::failStinger)
        .field("tm", &GameManager::tm)
        .field("NosTutorial", &GameManager::NosTutorial)
        .field("cashText", &GameManager::cashText)
        .field("starsImage", &GameManager::starsImage)
        .field("FailReason", &GameManager::FailReason)
        .field("promoA", &GameManager::promoA)
        .field("promoB", &GameManager::promoB)
        .handler("StartEngine", &GameManager::StartEngine)
        .handler("pause", &GameManager::pause)
        .handler("unpause", &GameManager::unpause)
        .handler("replay", &GameManager::replay)
        .handler("Menu", &GameManager::Menu)
        .handler("next", &GameManager::next)
        .handler("OpenPromoA", &GameManager::OpenPromoA)
        .handler("OpenPromoB", &GameManager::OpenPromoB)
        .handler("MissionCompleted", &GameManager::MissionCompleted)
        .handler("MissionFailed", &GameManager::MissionFailed)
        .handler("MissionFailedBecause", &GameManager::MissionFailedBecause)
        .handler("Nostut", &GameManager::Nostut)
        .handler("mediation", &GameManager::mediation)
        .handler("dialg", &GameManager::dialg)
        .handler("Hide_LargeBanner", &GameManager::Hide_LargeBanner);
}

namespace {
void show(const platform::Handle<platform::SceneObject>& o, bool visible) {
    if (o) o->setActive(visible);
}
// An object that is active itself but sits under a hidden parent does not count as showing.
bool showing(const platform::Handle<platform::SceneObject>& o) { return o && o->activeInHierarchy(); }
}  // namespace

bool GameManager::replaying() { return runs::archiveOf(engine()).replay() != nullptr; }

void GameManager::endRun(std::string_view result, float rating, float health, float timeLeft) {
    runs::RunOutcome outcome;
    outcome.result = std::string(result);
    outcome.reason = result == runs::kFailed ? failReason : "";
    outcome.rating = rating;
    outcome.health = health;
    outcome.timeLeft = timeLeft;
    if (auto* recorder = getComponent<RunRecorder>()) recorder->missionEnded(std::move(outcome));
}

void GameManager::showRecordedEnd(const runs::RunOutcome& outcome) {
    // The countdown would write its bar over the run's.
    if (tm) tm->setEnabled(false);
    show(GamePlayUI, false);
    show(CarControls, false);
    if (outcome.result != runs::kCompleted) {
        mf = true;
        failReason = outcome.reason;
        if (FailReason) FailReason->setText(failReason);
        show(MissionFail, true);
        return;
    }
    mc = true;
    // Shown first: a panel's parts take their figures from the scene as it first shows.
    show(MissionComplete, true);
    // The panel's figures mirror the display's bars: the run's own.
    if (_carCrashManager && _carCrashManager->HealthBar) _carCrashManager->HealthBar->setFillAmount(outcome.health);
    if (auto* countdown = getComponent<Timer>(); countdown && countdown->Filler)
        countdown->Filler->setFillAmount(outcome.timeLeft);
    if (starsImage) starsImage->setFillAmount(outcome.rating);
    if (cashText) cashText->setText("$" + std::to_string(GetLevelReward()));
    if (RunResult* result = MissionComplete ? MissionComplete->getComponent<RunResult>() : nullptr)
        result->show(outcome, runs::archiveOf(engine()).best(currentLevel(), engine().log()), false);
}

void GameManager::showRunResult(int level) {
    RunResult* result = MissionComplete ? MissionComplete->getComponent<RunResult>() : nullptr;
    const RunRecorder* recorder = getComponent<RunRecorder>();
    if (!result || !recorder || !recorder->outcome()) return;
    result->show(*recorder->outcome(), runs::archiveOf(engine()).best(level, engine().log()), recorder->newBest());
}

float GameManager::healthShown() const {
    // A bar that is missing from the scene counts as full.
    return _carCrashManager && _carCrashManager->HealthBar ? _carCrashManager->HealthBar->fillAmount() : 1.0f;
}

float GameManager::timeShown() const {
    const auto* countdown = getComponent<Timer>();
    return countdown && countdown->Filler ? countdown->Filler->fillAmount() : 1.0f;
}

int GameManager::currentLevel() const {
    return engine().services().get<platform::PrefsStore>().getInt(state::kCurrentLevel);
}

int GameManager::GetLevelReward() const {
    const int level = currentLevel();
    // No selection screen offers a level beyond the table; such a level pays nothing.
    if (level < 1 || level > static_cast<int>(kLevelRewards.size())) return 0;
    // Levels count from 1 and the table from 0: level 1 reads index 0 and pays 8000, level 19
    // reads index 18 and pays 12000.
    return kLevelRewards[static_cast<std::size_t>(level - 1)];
}

// Plays at the camera's position, or at the origin while no camera is bound. The volume is the
// stored sound setting.
void GameManager::playClick() {
    const platform::Vec3 at = mainCamera ? mainCamera->transform().position() : platform::Vec3(0);
    engine().services().get<platform::SoundPlayer>().playClipAtPoint(
        click, at, engine().services().get<platform::PrefsStore>().getFloat(state::kSound));
}

// An end panel's stinger in place of the drive: the music stops and the car falls silent
// (the clock freezes a moment later, and a frozen engine would drone on under the panel).
void GameManager::playStinger(const std::string& stinger) {
    if (driveMusic) driveMusic->stop();
    if (vehicle)
        if (auto* audio = vehicle->getComponent<platform::CarAudio>()) audio->setEnabled(false);
    const platform::Vec3 at = mainCamera ? mainCamera->transform().position() : platform::Vec3(0);
    engine().services().get<platform::SoundPlayer>().playClipAtPoint(
        stinger, at, engine().services().get<platform::PrefsStore>().getFloat(state::kSound));
}

void GameManager::setUploadBudget(int buffer, int slice) {
    engine().app().setAsyncUploadBufferSize(buffer);
    engine().app().setAsyncUploadTimeSlice(slice);
}

// The flags are static and outlive a scene, so a replayed mission would start as failed, completed
// or paused if they were not cleared here.
void GameManager::onCreated() {
    instance = this;
    // Only a stored setting of exactly 1 gives sound; another value mutes the whole game.
    engine().services().get<platform::SoundPlayer>().setMasterVolume(
        engine().services().get<platform::PrefsStore>().getFloat(state::kSound) == 1.0f ? 1.0f : 0.0f);
    mf = mc = p = false;
    if (platform::SceneObject* music = engine().findWithTag(kMusicTag)) engine().destroy(*music);
    engine().app().setTargetFrameRate(-1);
}

void GameManager::onDestroyed() {
    // Clears the pointer only if it still names this object, so a successor that has already
    // registered itself is kept.
    if (instance == this) instance = nullptr;
}

void GameManager::onFirstFrame() {
    engine().clock().setTimeScale(1);
    if (carselector::instance && carselector::instance->playerCar)
        if (auto* car = carselector::instance->playerCar->getComponent<platform::VehicleController>())
            vehicle = car->handleAs<platform::VehicleController>();
    if (vehicle)
        if (auto* tracker = vehicle->getComponent<carCrashManager>()) {
            _carCrashManager = tracker->handleAs<carCrashManager>();
            tracker->setEnabled(false);
        }
    if (GameAnalytics::instance && !replaying()) GameAnalytics::instance->LevelStartEvent(currentLevel());
    if (platform::Camera* camera = platform::findMainCamera(engine()))
        mainCamera = camera->handleAs<platform::Camera>();
    engine().app().setSleepTimeout(platform::SleepTimeout::NeverSleep);
}

void GameManager::StartEngine() {
    playClick();
    runs::RunTimeline::tell(engine(), runs::Action::Ignition);
    // A re-drive is watched, not played: no drive for the ad network to count.
    if (Ads_Manager::Instance && !replaying()) Ads_Manager::Instance->DriveStarted();
    if (vehicle) {
        vehicle->KillOrStartEngine();
        if (_carCrashManager) _carCrashManager->setEnabled(true);
    }
    show(CarControls, true);
    show(IgnitionButton, false);
    if (tm) tm->setEnabled(true);
    invoke("Nostut", kTutorialDelay);
    if (platform::SceneObject* direction = engine().findByName("Direction"))
        if (vehicle) vehicle->targetDirection = direction->handle();
}

// Shows the boost tutorial and freezes the game while the stored tutorial value is 0, which is
// also the default for a missing key. This method only reads that value.
void GameManager::Nostut() {
    if (engine().services().get<platform::PrefsStore>().getInt(state::kTutorial, 0) == 0) {
        if (GameAnalytics::instance) GameAnalytics::instance->TutorialStartEvent();
        engine().clock().setTimeScale(0);
        show(NosTutorial, true);
    }
    // Driving uses the small upload budget; Menu and next raise it to 256 and 15 before they load
    // the level screen.
    setUploadBudget(16, 4);
}

void GameManager::pause() {
    runs::RunTimeline::tell(engine(), runs::Action::Pause);
    // In a replay nobody tapped.
    if (!replaying()) playClick();
    engine().services().get<platform::SoundPlayer>().setMasterVolume(0);
    p = true;
    show(GamePlayUI, false);
    show(Pause, true);
    // The clock still runs here; mediation freezes it a moment later.
    invoke("mediation", kPauseFreezeDelay);
}

void GameManager::mediation() {
    engine().clock().setTimeScale(0);
    // A paused game is silent. An ended one has hushed its car and its music already, and
    // its panel's stinger must be heard.
    if (p) engine().services().get<platform::SoundPlayer>().setMasterVolume(0);
    // The pause is a placement of its own: the network spaces out the ads of a player
    // who pauses often.
    if (Ads_Manager::Instance && !replaying())
        Ads_Manager::Instance->ShowInterstitialAt(p ? Ads_Manager::kPausePlacement : Ads_Manager::kLevelEndPlacement);
}

void GameManager::unpause() {
    runs::RunTimeline::tell(engine(), runs::Action::Resume);
    // The freeze the pause scheduled may still be pending (a resume within 0.05 s, or
    // during the tutorial's freeze, when the clock never ran it): it would freeze and
    // mute the game again with no panel. A completion's own freeze stays.
    if (!mc) cancelInvoke("mediation");
    // Resuming into the boost tutorial returns to its freeze, which only a boost ends.
    engine().clock().setTimeScale(showing(NosTutorial) ? 0.0f : 1.0f);
    if (!replaying()) playClick();
    engine().services().get<platform::SoundPlayer>().setMasterVolume(
        engine().services().get<platform::PrefsStore>().getFloat(state::kSound) == 1.0f ? 1.0f : 0.0f);
    p = false;
    show(Pause, false);
    show(GamePlayUI, true);
    Hide_LargeBanner();
}

void GameManager::Hide_LargeBanner() {
    if (Ads_Manager::Instance) Ads_Manager::Instance->ShowSmallBanner();
}

// Reloads the running scene. The volume is not restored here because onCreated sets it again in
// the reloaded scene, along with the cleared flags.
void GameManager::replay() {
    engine().clock().setTimeScale(1);
    playClick();
    engine().scenes().load(engine().activeScene().name());
    Hide_LargeBanner();
}

void GameManager::Menu() {
    // The menu can be chosen from a frozen game, and the level screen would inherit a time scale
    // of 0.
    engine().clock().setTimeScale(1);
    playClick();
    engine().services().get<platform::SoundPlayer>().setMasterVolume(1);
    setUploadBudget(256, 15);
    engine().scenes().load("_LevelScreen");
    Hide_LargeBanner();
}

void GameManager::next() {
    // The level screen opens with the highest unlocked level in front, which is the
    // next one after a first completion. The completion muted the game; the level
    // screen and the garage must be heard again, as after Menu.
    engine().clock().setTimeScale(1);
    playClick();
    engine().services().get<platform::SoundPlayer>().setMasterVolume(1);
    setUploadBudget(256, 15);
    engine().scenes().load("_LevelScreen");
    Hide_LargeBanner();
}

void GameManager::OpenPromoA() {
    if (!promoA.empty()) engine().app().openURL(promoA);
}

void GameManager::OpenPromoB() {
    if (!promoB.empty()) engine().app().openURL(promoB);
}

void GameManager::MissionCompleted() {
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    const int level = currentLevel();
    const float health = healthShown();
    const float time = timeShown();
    const float rating = (health + time) * 0.5f;
    // A re-drive shows the run again; what it earned was earned once.
    const bool replay = replaying();
    // A level the game has no reward for comes only from a damaged store: nothing is
    // rated or unlocked for it, and no arithmetic runs on its number.
    const bool known = level >= 1 && level <= static_cast<int>(kLevelRewards.size());
    if (!replay) {
        if (known) {
            prefs.setFloat(state::starKey(level), rating);
            if (level >= prefs.getInt(state::kUnlockedLevel)) prefs.setInt(state::kUnlockedLevel, level + 1);
        } else {
            engine().log().warn("\"currentlevel\" = {} is no level of the game's {}; nothing rated or unlocked", level,
                                kLevelRewards.size());
        }
        prefs.save();
    }
    mc = true;
    show(GamePlayUI, false);
    show(MissionComplete, true);
    playStinger(completeStinger);
    if (GameAnalytics::instance && !replay) GameAnalytics::instance->LevelCompleteEvent(level);
    if (starsImage) starsImage->setFillAmount(replay ? rating : prefs.getFloat(state::starKey(level)));
    const int reward = GetLevelReward();
    if (cashText) cashText->setText(state::cashText(reward));
    if (!replay) {
        prefs.setInt(state::kCash, state::cashAfter(prefs.getInt(state::kCash), reward));
        // The reward is saved too, so a crash right after the finish does not lose it.
        prefs.save();
    }
    nlohmann::json fields = {{"result", "completed"}, {"level", level},   {"rating", rating},
                             {"reward", reward},      {"health", health}, {"timeLeft", time}};
    if (replay) fields["replay"] = true;
    engine().trace().emit("mission", fields);
    endRun(runs::kCompleted, rating, health, time);
    showRunResult(level);
    invoke("mediation", kEndingFreezeDelay);
}

void GameManager::MissionFailed() {
    const int level = currentLevel();
    if (mc || p) {
        engine().trace().emit("mission", {{"result", "failed"}, {"level", level}, {"ignored", true}});
        return;
    }
    mf = true;
    if (failReason.empty()) failReason = kNoReason;
    show(GamePlayUI, false);
    nlohmann::json fields = {{"result", "failed"}, {"level", level}, {"ignored", false}, {"reason", failReason}};
    if (replaying()) fields["replay"] = true;
    engine().trace().emit("mission", fields);
    endRun(runs::kFailed, 0, healthShown(), timeShown());
    invoke("dialg", kFailurePanelDelay);
}

void GameManager::MissionFailedBecause(std::string reason) {
    if (!mc && !p && !mf) failReason = std::move(reason);
    MissionFailed();
}

void GameManager::dialg() {
    if (showing(MissionFail) || showing(MissionComplete)) return;
    if (FailReason) FailReason->setText(failReason);
    show(MissionFail, true);
    playStinger(failStinger);
    invoke("mediation", kEndingFreezeDelay);
    if (GameAnalytics::instance && !replaying()) GameAnalytics::instance->LevelFailedEvent(currentLevel());
}
