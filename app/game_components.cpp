#include "app/game_components.h"

#include "controls/AnimCon.h"
#include "controls/Animatorstarter1.h"
#include "controls/CamSlower.h"
#include "controls/CamSwitcher.h"
#include "controls/DoubleClickTest.h"
#include "controls/PlayerScript.h"
#include "controls/SceneSlower.h"
#include "controls/SetFalseMe.h"
#include "controls/camRot.h"
#include "frontend/Audiorepeater.h"
#include "frontend/MainMenuController.h"
#include "frontend/Menu.h"
#include "frontend/Notice.h"
#include "frontend/SettingToggle.h"
#include "frontend/ShowHide.h"
#include "frontend/SoundController.h"
#include "frontend/sceneLoader.h"
#include "frontend/splash.h"
#include "garage/RewardedShare.h"
#include "garage/Store.h"
#include "levelselect/Levels.h"
#include "levelselect/LevelsR.h"
#include "mission/CarRescue.h"
#include "mission/DT_01CS.h"
#include "mission/DT_02CS.h"
#include "mission/DT_03CS.h"
#include "mission/DT_04CS.h"
#include "mission/DT_05CS.h"
#include "mission/DT_06CS.h"
#include "mission/GameManager.h"
#include "mission/McompChecker.h"
#include "mission/SafePoints.h"
#include "mission/SpeedChecker.h"
#include "mission/Timer.h"
#include "mission/Traffic.h"
#include "mission/carCrashManager.h"
#include "mission/carselector.h"
#include "mission/map.h"
#include "mission/newLevelLoader.h"
#include "runs/GhostCar.h"
#include "runs/GhostGap.h"
#include "runs/ReplayDirector.h"
#include "runs/RunRecorder.h"
#include "runs/RunResult.h"
#include "services/Ads_Manager.h"
#include "services/GameAnalytics.h"

void registerGameComponents(platform::ComponentRegistry& registry) {
    registry.add<splash>();
    registry.add<sceneLoader>();
    registry.add<Menu>();
    // The front end: the main menu, its sound followers, the timed UI pieces, and the
    // notice that says why a press did nothing.
    registry.add<MainMenuController>();
    registry.add<SoundController>();
    registry.add<Audiorepeater>();
    registry.add<ShowHide>();
    registry.add<Notice>();
    registry.add<SettingToggle>();
    registry.add<AnimCon>();
    registry.add<Animatorstarter1>();
    registry.add<SetFalseMe>();
    registry.add<GameManager>();
    registry.add<carselector>();
    registry.add<newLevelLoader>();
    registry.add<map>();
    registry.add<Timer>();
    registry.add<carCrashManager>();
    registry.add<CarRescue>();
    registry.add<SafePoints>();
    registry.add<McompChecker>();
    registry.add<SpeedChecker>();
    registry.add<Traffic>();
    registry.add<DT_01CS>();
    registry.add<DT_02CS>();
    registry.add<DT_03CS>();
    registry.add<DT_04CS>();
    registry.add<DT_05CS>();
    registry.add<DT_06CS>();
    registry.add<Ads_Manager>();
    registry.add<GameAnalytics>();
    // The garage.
    registry.add<camRot>();
    registry.add<Store>();
    registry.add<RewardedShare>();
    // The level screens.
    registry.add<LevelsR>();
    registry.add<Levels>();
    // In the car: the boost button, the waypoint tracker, the camera switch, slow-motion zones.
    registry.add<DoubleClickTest>();
    registry.add<PlayerScript>();
    registry.add<CamSwitcher>();
    registry.add<CamSlower>();
    registry.add<SceneSlower>();
    // The run of a mission: its recording, and the re-drive of a recorded one.
    registry.add<RunRecorder>();
    registry.add<ReplayDirector>();
    // The ghost of the level's best run, and the display's gap to it.
    registry.add<GhostCar>();
    registry.add<GhostGap>();
    // The completion panel's times: this run's and the best.
    registry.add<RunResult>();
}
