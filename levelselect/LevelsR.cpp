/*
 * Runs a ring of fifteen level buttons around one number, the offset `n`. Stepping by arrow or
 * swipe changes `n`, derives the front level `counter` from it and gives each button a new target
 * slot; onAfterFrame then moves the buttons there while `left` or `Right` is set, until the
 * delayed call disabling clears both. onEnabled must run first, since it captures the slots, fills
 * ratings and best times, picks the opening level and subscribes to touches. load saves the front
 * level and starts the gameplay scene after a delay, unless that level is locked.
 */
#include "levelselect/LevelsR.h"

#include <fmt/format.h>

#include "frontend/MusicPlayer.h"
#include "frontend/Notice.h"
#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_loader.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "runs/RunResult.h"
#include "runs/run_archive.h"
#include "services/Ads_Manager.h"
#include "state/keys.h"

namespace {

// The ring's arrays as a scene must size them: one button per level, and slots,
// targets and rating displays for each of them.
std::string checkRing(const LevelsR& r) {
    // `images` must match exactly because selectedLevel and wrap count in kRingSize. The other
    // arrays may be longer, as the loops read only their first fifteen elements. An empty result
    // means the ring is usable.
    constexpr std::size_t ring = LevelsR::kRingSize;
    if (r.images.size() != ring)
        return fmt::format("images to hold exactly {} level buttons (it holds {})", ring, r.images.size());
    const std::pair<const char*, std::size_t> arrays[] = {{"refPos", r.refPos.size()},
                                                          {"refAng", r.refAng.size()},
                                                          {"Rot", r.Rot.size()},
                                                          {"pos", r.pos.size()},
                                                          {"stars", r.stars.size()}};
    for (auto [name, size] : arrays)
        if (size < ring) return fmt::format("{} to hold at least {} elements (it holds {})", name, ring, size);
    return {};
}

// The remainder of a negative number is negative in C++, hence the second step: -1 gives -1, then
// 14, and 14 stays. For 15 the result is 0.
int wrap(int slot) { return ((slot % LevelsR::kRingSize) + LevelsR::kRingSize) % LevelsR::kRingSize; }

}  // namespace

void LevelsR::describe(platform::ClassBuilder<LevelsR>& c) {
    // "disabling" and "ShowLoadingAd" are also passed to invoke as strings, so these names must
    // stay in step with those calls.
    c.field("images", &LevelsR::images)
        .field("refPos", &LevelsR::refPos)
        .field("refAng", &LevelsR::refAng)
        .field("Rot", &LevelsR::Rot)
        .field("pos", &LevelsR::pos)
        .field("stars", &LevelsR::stars)
        .field("bests", &LevelsR::bests)
        .field("locked", &LevelsR::locked)
        .field("Unlocked", &LevelsR::Unlocked)
        .requiredField("nxt", &LevelsR::nxt)
        .field("click", &LevelsR::click)
        .field("LoadingScreen", &LevelsR::LoadingScreen)
        .field("progressBar", &LevelsR::progressBar)
        .field("music", &LevelsR::music)
        .field("locks", &LevelsR::locks)
        .field("playPanel", &LevelsR::playPanel)
        .field("playCaption", &LevelsR::playCaption)
        .field("lockedColor", &LevelsR::lockedColor)
        .field("notice", &LevelsR::notice)
        .handler("next", &LevelsR::next)
        .handler("Back", &LevelsR::Back)
        .handler("load", &LevelsR::load)
        .handler("prev", &LevelsR::prev)
        .handler("startFront", &LevelsR::startFront)
        .handler("LoadingBuffer", &LevelsR::LoadingBuffer)
        .handler("disabling", &LevelsR::disabling)
        .handler("ShowLoadingAd", &LevelsR::ShowLoadingAd)
        .check(checkRing);
}

// The front is slot 0, and button k stands on slot (n + k) mod 15, so the front button is k = 15 -
// n and its level 16 - n. Offset 12 puts button 3, level 4, in front. Offset 0 needs its own case,
// since the formula would give 16.
int LevelsR::selectedLevel(int offset) { return offset == 0 ? 1 : kRingSize + 1 - offset; }

bool LevelsR::isLocked(int level, int unlocked) { return level != 1 && level > unlocked; }

std::string LevelsR::lockedNotice(int level) { return fmt::format("FINISH LEVEL {} FIRST", level - 1); }

void LevelsR::onCreated() {
    // The authored look of an unlocked front level, which a locked one greys.
    if (playPanel) playColor_ = playPanel->getColor();
    if (playCaption) captionAlpha_ = playCaption->getColor().a;
}

bool LevelsR::frontLocked() const {
    return isLocked(counter, engine().services().get<platform::PrefsStore>().getInt(state::kUnlockedLevel));
}

// Must follow each change of `counter`, because the button, panel and caption are painted only
// here. The caption keeps its own red, green and blue; only its alpha switches, so the authored
// value has to be captured in onCreated before the first call.
void LevelsR::showPlayState() {
    const bool isFrontLocked = frontLocked();
    if (nxt) nxt->setNormalPicture(isFrontLocked ? locked : Unlocked);
    if (playPanel) playPanel->setColor(isFrontLocked ? lockedColor : playColor_);
    if (playCaption) {
        platform::Color c = playCaption->getColor();
        c.a = isFrontLocked ? kLockedCaptionAlpha : captionAlpha_;
        playCaption->setColor(c);
    }
}

void LevelsR::onEnabled() {
    if (std::string problem = checkRing(*this); !problem.empty()) {
        // Only a screen put together by code can get here; a scene file is refused first.
        engine().log().error("{}: LevelsR expected {}; the ring stays as it is", object().path(), problem);
        // Returning here leaves touches unsubscribed and the slots uncaptured. Button handlers can
        // still arrive, which is why retarget and onAfterFrame check the array sizes themselves.
        return;
    }
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    if (nxt) nxt->interactable = true;
    // Either flag turns the glide on, so the buttons travel from their authored places to the
    // opening layout instead of jumping. The delayed call stops it after 1.05 seconds.
    left = Right = true;
    invoke("disabling", kSettleAfterStep);
    // Has to come before startFront and the lock signs, which both depend on the stored value.
    if (!prefs.hasKey(state::kUnlockedLevel)) prefs.setInt(state::kUnlockedLevel, 1);

    for (int k = 0; k < kRingSize; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        if (const platform::RectTransform* button = images[slot].get()) {
            // Slots are read from where the buttons stand now, before any glide. Targets start out
            // equal to them, so with offset 0 each button is already in place.
            refPos[slot] = pos[slot] = button->transform().localPosition();
            refAng[slot] = Rot[slot] = button->transform().localEulerAngles();
        }
        if (platform::FillImage* rating = stars[slot].get())
            rating->setFillAmount(prefs.getFloat(state::starKey(k + 1), 0.0f));
        // `bests` is not covered by checkRing and may be shorter than the ring or empty. A level
        // without a recorded run gets an empty text, which clears whatever the label held.
        if (slot < bests.size())
            if (platform::TextLabel* best = bests[slot].get()) {
                const runs::RunRecord* run = runs::archiveOf(engine()).best(k + 1, engine().log());
                best->setText(run ? "BEST " + RunResult::seconds(run->header.outcome.lineSeconds) : "");
            }
    }

    const int unlocked = prefs.getInt(state::kUnlockedLevel);
    for (std::size_t k = 0; k < locks.size() && k < images.size(); ++k)
        if (locks[k]) locks[k]->setActive(isLocked(static_cast<int>(k) + 1, unlocked));

    // The highest unlocked level comes to the front. Once every level is finished the
    // stored value is past the ring: the authored layout stays, level 1 in front.
    if (unlocked >= 1 && unlocked <= kRingSize) {
        // Inverts selectedLevel: with 4 unlocked the offset is 16 - 4 = 12, whose front level is
        // 4. With 1 unlocked, 15 wraps to 0.
        startFront(wrap(kRingSize + 1 - unlocked));
    } else {
        counter = selectedLevel(n);
        showPlayState();
    }

    ensureMusicPlayer(*this, music);

    const auto w = static_cast<float>(engine().app().screenWidth());
    const auto h = static_cast<float>(engine().app().screenHeight());
    // The middle 60 percent of the width and the top 80 percent of the height. On a 1000 by 500
    // screen that is x from 200 to 800 and y from 0 to 400.
    TouchArea = {0.2f * w, 0.0f * h, 0.6f * w, 0.8f * h};

    platform::TouchDispatcher::setSimulateMouseWithTouches(engine(), true);
    platform::TouchDispatcher& touches = platform::TouchDispatcher::shared(engine());
    using platform::TouchPhase;
    touches.subscribe(TouchPhase::Began, *this, "Begin4", [this](int f, platform::Vec2 p) { Begin4(f, p); });
    touches.subscribe(TouchPhase::Ended, *this, "Ended4", [this](int f, platform::Vec2 p) { Ended4(f, p); });
    touches.subscribe(TouchPhase::Cancelled, *this, "Cancelled4",
                      [this](int f, platform::Vec2 p) { Cancelled4(f, p); });
    touches.subscribe(TouchPhase::Moved, *this, "Moved4", [this](int f, platform::Vec2 p) { Moved4(f, p); });
    touches.subscribe(TouchPhase::Stationary, *this, "Stationary4",
                      [this](int f, platform::Vec2 p) { Stationary4(f, p); });

    if (platform::Camera* camera = platform::findMainCamera(engine())) mainCameraTransform = camera->object().handle();
}

void LevelsR::onDestroyed() {
    // Uses find, which may give null, rather than shared as in onEnabled. The phase and name pairs
    // below must match the subscriptions made there, as the callbacks capture this object.
    platform::TouchDispatcher* touches = platform::TouchDispatcher::find(engine());
    if (!touches) return;
    using platform::TouchPhase;
    touches->unsubscribe(TouchPhase::Began, *this, "Begin4");
    touches->unsubscribe(TouchPhase::Ended, *this, "Ended4");
    touches->unsubscribe(TouchPhase::Cancelled, *this, "Cancelled4");
    touches->unsubscribe(TouchPhase::Moved, *this, "Moved4");
    touches->unsubscribe(TouchPhase::Stationary, *this, "Stationary4");
}

void LevelsR::startFront(int z) {
    n = wrap(z);
    i = n;
    retarget();
    counter = selectedLevel(n);
    showPlayState();
}

// Only sets targets; onAfterFrame does the moving. Slots are always taken from the untouched
// `refPos` and `refAng`, so repeated steps add up no drift. With n = 12, button 3 goes to slot 0
// and button 4 to slot 1.
void LevelsR::retarget() {
    for (int k = 0; k < kRingSize && static_cast<std::size_t>(k) < pos.size(); ++k) {
        const auto slot = static_cast<std::size_t>(wrap(n + k));
        if (slot >= refPos.size() || slot >= refAng.size() || static_cast<std::size_t>(k) >= Rot.size()) continue;
        pos[static_cast<std::size_t>(k)] = refPos[slot];
        Rot[static_cast<std::size_t>(k)] = refAng[slot];
    }
}

void LevelsR::playClick() {
    const platform::Vec3 at = mainCameraTransform ? mainCameraTransform->transform().position() : platform::Vec3(0);
    engine().services().get<platform::SoundPlayer>().playClipAtPoint(
        click, at, engine().services().get<platform::PrefsStore>().getFloat(state::kSound));
}

void LevelsR::next() { step(true); }
void LevelsR::Back() { step(false); }

void LevelsR::step(bool forward) {
    playClick();
    if (forward)
        Right = true;
    else
        left = true;
    // Restarts the countdown, so that the stop left over from an earlier step cannot cut this
    // glide short.
    cancelInvoke("disabling");
    invoke("disabling", kSettleAfterStep);
    // Forward lowers the selected level (1 wraps to 15), backward raises it (15 to 1).
    n = forward ? wrap(n + 1) : (n == 0 ? kRingSize - 1 : n - 1);
    i = n;
    counter = selectedLevel(n);
    showPlayState();
    retarget();
}

void LevelsR::disabling() { left = Right = false; }

void LevelsR::onAfterFrame() {
    if (left || Right) {
        // Each frame covers a share of the way still left: at 0.02 seconds that is 0.1, so after
        // 1.05 seconds about 0.4 percent remains and there is no final snap. The clamp keeps a
        // frame longer than 0.2 seconds from overshooting.
        const float t = std::clamp(kGlideRate * engine().clock().deltaTime(), 0.0f, 1.0f);
        for (std::size_t k = 0; k < images.size() && k < pos.size() && k < Rot.size(); ++k) {
            platform::RectTransform* button = images[k].get();
            if (!button) continue;
            platform::Transform& tr = button->transform();
            tr.setLocalPosition(platform::lerpClamped(tr.localPosition(), pos[k], t));
            platform::Vec3 angles = tr.localEulerAngles();
            // Only the y angle glides; x and z are written back as they were read.
            angles.y = platform::lerpAngle(angles.y, Rot[k].y, t);
            tr.setLocalEulerAngles(angles);
        }
    }
    if (async && progressBar && progressBar->isActiveAndEnabled()) progressBar->setFillAmount(async->progress());
}

void LevelsR::load() {
    playClick();
    // Checked again at the press, since the button stays pressable while greyed. The notice needs
    // `counter` unchanged, because it names the level before it.
    if (frontLocked()) {
        if (notice) notice->Show(lockedNotice(counter));
        return;
    }
    if (LoadingScreen) LoadingScreen->setActive(true);
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    // Written before the scene load begins, as CarRescue picks its course from this value on its
    // first frame.
    if (counter <= prefs.getInt(state::kUnlockedLevel)) prefs.setInt(state::kCurrentLevel, counter);
    invoke("ShowLoadingAd", kAdDelay);
    startRoutine(LoadALevel());
    LoadingBuffer();
}

void LevelsR::LoadingBuffer() {
    engine().app().setAsyncUploadBufferSize(kUploadBuffer);
    engine().app().setAsyncUploadTimeSlice(kUploadSlice);
}

platform::Routine LevelsR::LoadALevel() {
    // The wait leaves time for the loading screen and for ShowLoadingAd, due after 0.1 seconds,
    // before the load starts. Until then `async` is null and the progress bar is not touched.
    co_await platform::seconds(kLoadDelay);
    async = engine().scenes().loadAsync("_GamePlay");
    co_await platform::waitFor(async);
}

void LevelsR::ShowLoadingAd() {
    // Without an ads manager the call does nothing and the level loads all the same.
    if (Ads_Manager::Instance) Ads_Manager::Instance->ShowInterstitialAt(Ads_Manager::kLevelStartPlacement);
}

// Leaves for the "_Store" scene; the ring's step backward is Back.
void LevelsR::prev() {
    playClick();
    engine().scenes().load("_Store");
}

// Swipes: every callback hears positions from the top-left corner and ignores those
// outside the touch area. The decision rests on the last movement before the finger
// lifts; its size is in pixels of that one event.
void LevelsR::Begin4(int, platform::Vec2 position) {
    if (!TouchArea.contains(position)) return;
    Mag = {0, 0};
    // Keeps a pending stop from switching the glide off while the finger is down; touchLifted
    // schedules a new one. With `Mag` cleared, a tap that never moves passes neither swipe
    // threshold.
    cancelInvoke("disabling");
    // Previous stays: a new touch is measured from where the last one last moved.
}

void LevelsR::Moved4(int, platform::Vec2 position) {
    if (!TouchArea.contains(position)) return;
    Current = position;
    if (position.x > Previous.x) {
        left = false;
        Right = true;
    } else if (position.x < Previous.x) {
        left = true;
        Right = false;
    }
    // Replaced on each event, not summed: a drag of 10 pixels whose last event moves 0.1 leaves
    // 0.1, too little for a step. The finger id is ignored, so all fingers share this state.
    Mag = position - Previous;
    Previous = Current;
}

void LevelsR::Stationary4(int, platform::Vec2) {}

// The two endings differ only in the threshold to the right: a last movement of 0.252 pixels steps
// the ring when the touch is cancelled but not when it ends.
void LevelsR::Ended4(int, platform::Vec2 position) { touchLifted(position, kSwipeNextEnded); }
void LevelsR::Cancelled4(int, platform::Vec2 position) { touchLifted(position, kSwipeNextCancelled); }

void LevelsR::touchLifted(platform::Vec2 position, float nextThreshold) {
    if (!TouchArea.contains(position)) return;
    // A finger moving right brings the lower level to the front, moving left the higher.
    if (Right && Mag.x > nextThreshold) next();
    // Both flags can be set at once, after onEnabled for instance, so the sign of `Mag.x` decides
    // and at most one of the two steps runs. Clearing `Mag` afterwards keeps another lift from
    // repeating the step.
    if (left && Mag.x < kSwipeBack) Back();
    Mag = {0, 0};
    invoke("disabling", kSettleAfterTouch);
}
