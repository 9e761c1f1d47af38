#include "app/game_components.h"

#include "frontend/Menu.h"
#include "frontend/sceneLoader.h"
#include "frontend/splash.h"
#include "services/Ads_Manager.h"
#include "services/GameAnalytics.h"

void registerGameComponents(platform::ComponentRegistry& registry) {
    registry.add<splash>();
    registry.add<sceneLoader>();
    registry.add<Menu>();
    registry.add<Ads_Manager>();
    registry.add<GameAnalytics>();
}
