#pragma once
// The countdown of a level: minutes and seconds on a label, a shrinking bar that turns
// red in the last quarter, and a failure when the time runs out. It runs on the scaled
// clock, so it stands still while the game is frozen.
#include <string>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/ui/graphics.h"

class Timer : public platform::Component {
    STUNT_COMPONENT(Timer)
public:
    static void describe(platform::ClassBuilder<Timer>& c);

    static constexpr float kRedBelow = 0.25f;
    static constexpr double kLabelRefresh = 0.2;

    float elapsed = 0;
    float t = 0;
    float gameTime = 90;
    float RemainingTime = 0;
    platform::Handle<platform::TextLabel> mins;
    platform::Handle<platform::SceneObject> TimeOver;
    platform::Handle<platform::FillImage> Filler;
    std::vector<float> SceneTimes;
    int minutes = 0;
    int seconds = 0;
    int _length = 0;

    // "{0:00}:{1:00}": at least two digits each, 65 s as 01:05, 125 minutes as 125:00.
    static std::string format(int minutes, int seconds);

    void onCreated() override;
    void onFirstFrame() override;
    void onAfterFrame() override;

private:
    void update();
    platform::Routine label();
};
