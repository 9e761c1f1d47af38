#include "frontend/Menu.h"

#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

void Menu::describe(platform::ClassBuilder<Menu>& c) { c.handler("Load", &Menu::Load).handler("Load2", &Menu::Load2); }

void Menu::Load(const std::string& nam) { engine().scenes().load(nam); }

void Menu::Load2(int nam) {
    // The load takes effect after this frame, so the level is stored before the new
    // scene reads it.
    engine().scenes().load("scene10");
    engine().services().get<platform::PrefsStore>().setInt(state::kCurrentLevel, nam);
}
