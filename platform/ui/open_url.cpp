#include "platform/ui/open_url.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace platform {

void OpenUrl::describe(ClassBuilder<OpenUrl>& c) { c.field("url", &OpenUrl::url).handler("Open", &OpenUrl::Open); }

void OpenUrl::Open() {
    if (!url.empty()) engine().app().openURL(url);
}

}  // namespace platform
