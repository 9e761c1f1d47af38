#pragma once
// A generic control that loads the scene named by its argument.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

class sceneLoader : public platform::Component {
    STUNT_COMPONENT(sceneLoader)
public:
    static void describe(platform::ClassBuilder<sceneLoader>& c);

    void Load(const std::string& nam);
};
