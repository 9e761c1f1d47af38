/*
 * Swaps two cameras at each press, keeping no state of its own: the chase camera's enabled flag
 * tells which view is on.
 */
#include "controls/CamSwitcher.h"

#include "frontend/UiSound.h"
#include "platform/core/field_codec.h"

void CamSwitcher::describe(platform::ClassBuilder<CamSwitcher>& c) {
    c.field("chaseCam", &CamSwitcher::chaseCam)
        .field("orbitCam", &CamSwitcher::orbitCam)
        .field("click", &CamSwitcher::click)
        .handler("ChangeCam", &CamSwitcher::ChangeCam);
}

void CamSwitcher::ChangeCam() {
    playUiSound(*this, click);
    // Read before either camera changes, because both new states come from it.
    const bool chasing = chaseCam && chaseCam->enabled();
    if (chaseCam) chaseCam->setEnabled(!chasing);
    if (orbitCam) orbitCam->setEnabled(chasing);
}
