#pragma once
// Shows another bar's fill: its own image takes the source's fill amount, and a label
// reads it as a whole percentage after a caption ("HEALTH 80%"). The completion panel
// uses it to show what its rating is made of.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {

class FillImage;
class TextLabel;

class FillMirror : public Component {
    STUNT_COMPONENT(FillMirror)
public:
    static void describe(ClassBuilder<FillMirror>& c);

    Handle<FillImage> source;
    Handle<TextLabel> label;
    std::string caption;

    // "CAPTION 80%" for a fill of 0.8.
    static std::string readout(const std::string& caption, float fill);

    void onEnabled() override { refresh(); }
    void onFrame() override { refresh(); }

private:
    void refresh();
};

}  // namespace platform
