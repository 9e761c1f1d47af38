/*
 * Pays cash for a press once a waiting period has passed since the last paid one, judged from a
 * stored wall-clock moment. The first frame reads that moment and locks the button if time
 * remains; later frames refresh the countdown until isRewardReady lets the button be unlocked. A
 * press checks the time again, stores the moment with the cash and locks the button.
 */
#include "garage/RewardedShare.h"

#include <fmt/format.h>

#include "frontend/UiSound.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/wall_clock.h"
#include "platform/prefs/prefs_store.h"
#include "state/cash.h"
#include "state/keys.h"

void RewardedShare::describe(platform::ClassBuilder<RewardedShare>& c) {
    c.field("rewardTimer", &RewardedShare::rewardTimer)
        .field("timToWait", &RewardedShare::timToWait)
        .field("shareTex", &RewardedShare::shareTex)
        .field("ShareImg", &RewardedShare::ShareImg)
        .field("rewardCash", &RewardedShare::rewardCash)
        .field("click", &RewardedShare::click)
        .check([](const RewardedShare& share) {
            return share.rewardCash >= 0 ? std::string() : std::string("a rewardCash of 0 or more");
        })
        .handler("ShareRewardClick", &RewardedShare::ShareRewardClick);
}

std::uint64_t RewardedShare::now() const { return engine().services().get<platform::WallClock>().now(); }

void RewardedShare::onFirstFrame() {
    if (auto* button = getComponent<platform::UiButton>()) RewardBtn = button->handleAs<platform::UiButton>();
    // A missing or unreadable moment counts as never pressed.
    lastTimeOpen =
        platform::parseTicks(engine().services().get<platform::PrefsStore>().getString(state::kLastTimeOpen, ""))
            .value_or(std::uint64_t{0});
    // isRewardReady also writes the ready text and undims, so nothing is left to do in the ready
    // case.
    if (isRewardReady()) return;
    if (RewardBtn) RewardBtn->interactable = false;
    dim(true);
}

float RewardedShare::remainingSeconds() const {
    // Unsigned: a stored moment after the clock (the clock was set back) leaves a huge
    // elapsed time, so the reward is ready at once.
    const std::uint64_t elapsedMs = (now() - lastTimeOpen) / kTicksPerMillisecond;
    // With timToWait 60000 and 15 s gone, 150,000,000 ticks make 15000 ms, and (60000 - 15000) /
    // 1000 leaves 45 s.
    return (timToWait - static_cast<float>(elapsedMs)) / 1000.0f;
}

bool RewardedShare::isRewardReady() {
    // Strictly below 0: at exactly 0 the wait still holds.
    if (!(remainingSeconds() < 0)) return false;
    if (rewardTimer) rewardTimer->setText(kReadyText);
    dim(false);
    return true;
}

void RewardedShare::onFrame() {
    // The button's interactable flag doubles as the waiting state, so no countdown runs while it
    // is set.
    if (!RewardBtn || RewardBtn->interactable) return;
    if (isRewardReady()) {
        RewardBtn->interactable = true;
        return;
    }
    const float remaining = remainingSeconds();
    // Fractions are cut: 3725.9 s gives h 1, rest 125, m 2 and s 5, shown as "01 : 02 : 05".
    const int h = static_cast<int>(remaining) / 3600;
    const int rest = static_cast<int>(remaining - static_cast<float>(h * 3600));
    const int m = rest / 60;
    const int s = rest - m * 60;
    if (rewardTimer) rewardTimer->setText(fmt::format("{:02} : {:02} : {:02}", h, m, s));
}

void RewardedShare::ShareRewardClick() {
    playUiSound(*this, click);
    // One reward a waiting period, however the press arrives.
    if (!(remainingSeconds() < 0)) return;
    // One clock reading serves both the field and the store, so the countdown is the same after a
    // restart.
    lastTimeOpen = now();
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    prefs.setString(state::kLastTimeOpen, std::to_string(lastTimeOpen));
    prefs.setInt(state::kCash, state::cashAfter(prefs.getInt(state::kCash, 0), rewardCash));
    // Saved with its moment, so a crash neither takes the reward back nor pays it twice.
    prefs.save();
    if (RewardBtn) RewardBtn->interactable = false;
    dim(true);
}

// Changes only the alpha, so the colours stay as authored; undimming sets it to 1, whatever alpha
// was authored.
void RewardedShare::dim(bool dimmed) {
    const float alpha = dimmed ? kDimmedAlpha : 1.0f;
    if (shareTex) {
        platform::Color c = shareTex->getColor();
        c.a = alpha;
        shareTex->setColor(c);
    }
    if (ShareImg) {
        platform::Color c = ShareImg->getColor();
        c.a = alpha;
        ShareImg->setColor(c);
    }
}
