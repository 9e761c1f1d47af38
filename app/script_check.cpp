/*
 * Adds the game, novice and car actions to a bare host before loading the text, which is checked
 * against them, and returns any failure as a non-empty message.
 */
#include "app/script_check.h"

#include "app/car_actions.h"
#include "app/game_actions.h"
#include "app/novice_actions.h"
#include "app/script_host.h"

namespace app {

std::string checkScriptText(const std::string& text, const std::string& file) {
    ScriptHost host;
    addGameActions(host);
    addNoviceActions(host);
    addCarActions(host, 0);
    std::string error;
    if (!host.loadScriptText(text, file, error)) return error.empty() ? file + ": not a script" : error;
    return {};
}

}  // namespace app
