#include "platform/ui/open_url.h"

#include "platform/core/engine.h"

namespace platform {

void OpenUrl::Open() {
    if (!url.empty() && engine().app().openURL(url)) return;
    for (const HandlerBinding& failed : onFailed) failed.fire();
}

}  // namespace platform
