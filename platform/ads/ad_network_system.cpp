#include "platform/ads/ad_network_system.h"

#include "platform/ads/ad_network.h"
#include "platform/core/engine.h"

namespace platform::ads {

AdNetworkSystem::AdNetworkSystem(Engine& engine, const std::filesystem::path& configFile) {
    auto& network = engine.services().get<AdNetwork>();
    network.attach(&engine.clock(), &engine.trace());
    // A content folder without its own ad settings (a test's) keeps the shipped ones.
    if (std::filesystem::exists(configFile)) network.configure(loadAdConfig(configFile, &engine.log()));
}

void AdNetworkSystem::onInput(Engine& engine) {
    if (auto* network = engine.services().find<AdNetwork>()) network->update();
}

}  // namespace platform::ads
