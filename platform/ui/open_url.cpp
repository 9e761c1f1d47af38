/*
 * Opens a link through the application; an empty one does nothing.
 */
#include "platform/ui/open_url.h"

#include "platform/core/engine.h"

namespace platform {

void OpenUrl::Open() {
    if (!url.empty()) engine().app().openURL(url);
}

}  // namespace platform
