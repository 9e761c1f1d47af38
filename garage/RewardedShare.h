#pragma once
// A reward button that can be used once per waiting period: a press pays `rewardCash`,
// stores the moment in "LastTimeOpen" and saves both at once, as the rewarded video's
// cash is saved; it then disables and dims the button and starts a countdown. When the
// period is over the label reads "Get\tReward !" and the button works again. The moment
// is a wall-clock one, so the wait runs on while the game is closed. The page the press
// opens is bound to the same button in the scene.
#include <cstdint>
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

class RewardedShare : public platform::Component {
    STUNT_COMPONENT(RewardedShare)
public:
    static void describe(platform::ClassBuilder<RewardedShare>& c);

    static constexpr const char* kReadyText = "Get\tReward !";
    static constexpr float kDimmedAlpha = 0.3f;
    // Ticks of 100 ns in a millisecond.
    static constexpr std::uint64_t kTicksPerMillisecond = 10000;

    platform::Handle<platform::UiButton> RewardBtn;
    platform::Handle<platform::TextLabel> rewardTimer;
    // The waiting period, in milliseconds.
    float timToWait = 0;
    // What a press pays, in cash.
    int rewardCash = 0;
    platform::Handle<platform::TextLabel> shareTex;
    platform::Handle<platform::FillImage> ShareImg;
    std::string click = "click";

    void ShareRewardClick();

    std::uint64_t lastPress() const { return lastTimeOpen; }

    void onFirstFrame() override;
    void onFrame() override;

private:
    bool isRewardReady();
    float remainingSeconds() const;
    void dim(bool dimmed);
    std::uint64_t now() const;

    std::uint64_t lastTimeOpen = 0;
};
