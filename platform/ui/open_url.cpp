/*
 * Hands the url to the application's opener and fires the onFailed bindings when it is refused; an
 * empty url goes straight to them.
 */
#include "platform/ui/open_url.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace platform {

void OpenUrl::describe(ClassBuilder<OpenUrl>& c) {
    c.field("url", &OpenUrl::url).field("onFailed", &OpenUrl::onFailed).handler("Open", &OpenUrl::Open);
}

void OpenUrl::Open() {
    if (!url.empty() && engine().app().openURL(url)) return;
    for (const HandlerBinding& failed : onFailed) failed.fire();
}

}  // namespace platform
