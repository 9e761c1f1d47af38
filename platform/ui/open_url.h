#pragma once
// A link a scene binds to a control: its handler "Open" hands `url` to the application's
// link opener (the system's browser or store).
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

namespace platform {

class OpenUrl : public Component {
    STUNT_COMPONENT(OpenUrl)
public:
    static void describe(ClassBuilder<OpenUrl>& c);

    std::string url;

    void Open();
};

}  // namespace platform
