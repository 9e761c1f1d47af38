#pragma once
// Generic loaders bound to controls: a scene by name, or the gameplay scene "scene10"
// for a given level.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

class Menu : public platform::Component {
    STUNT_COMPONENT(Menu)
public:
    static void describe(platform::ClassBuilder<Menu>& c);

    void Load(const std::string& nam);
    void Load2(int nam);
};
