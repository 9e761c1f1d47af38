#pragma once
// A link a scene binds to a control: its handler "Open" hands `url` to the application's
// link opener (the system's browser or store). When the page does not open (no address,
// a refused one, an opener that failed or none at all) it calls `onFailed`, where the
// scene says so to the player.
#include <string>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/ui/handler_binding.h"

namespace platform {

class OpenUrl : public Component {
    STUNT_COMPONENT(OpenUrl)
public:
    static void describe(ClassBuilder<OpenUrl>& c);

    std::string url;
    std::vector<HandlerBinding> onFailed;

    void Open();
};

}  // namespace platform
