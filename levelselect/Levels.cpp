/*
 * Shows one level per page and starts the chosen one. `counter` holds the page on show, 1 to 15:
 * an arrow press changes it through turn, which has showPage redraw the number, the rating and the
 * play or lock button from the saved preferences. The arrows are hidden while a page turns and
 * come back through trans, called by name after a delay. Play raises the loading bar and starts
 * the routine lod, whose load handle onAfterFrame polls to fill the bar.
 */
#include "levelselect/Levels.h"

#include <algorithm>

#include "frontend/MusicPlayer.h"
#include "frontend/Notice.h"
#include "levelselect/LevelsR.h"
#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_model.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "state/keys.h"

void Levels::describe(platform::ClassBuilder<Levels>& c) {
    // The delayed calls further down use the names registered here, such as "trans", so a
    // handler's string and its invoke must change together.
    c.field("LevelNumber", &Levels::LevelNumber)
        .field("LockButton", &Levels::LockButton)
        .field("PlayButton", &Levels::PlayButton)
        .field("Stars", &Levels::Stars)
        .field("LoadingBar", &Levels::LoadingBar)
        .field("click", &Levels::click)
        .field("music", &Levels::music)
        .field("anim", &Levels::anim)
        .field("nextbutton", &Levels::nextbutton)
        .field("PreviousButton", &Levels::PreviousButton)
        .field("progressBar", &Levels::progressBar)
        .field("notice", &Levels::notice)
        .handler("next", &Levels::next)
        .handler("previous", &Levels::previous)
        .handler("Play", &Levels::Play)
        .handler("Locked", &Levels::Locked)
        .handler("backlevel", &Levels::backlevel)
        .handler("trans", &Levels::trans)
        .handler("loadingad", &Levels::loadingad);
}

namespace {
void show(const platform::Handle<platform::SceneObject>& o, bool visible) {
    if (o) o->setActive(visible);
}
}  // namespace

void Levels::onCreated() {
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    if (!prefs.hasKey(state::kUnlockedLevel)) prefs.setInt(state::kUnlockedLevel, 1);
    ensureMusicPlayer(*this, music);
    // Once the last level is finished the stored value is 16: the page stops at the
    // last level that has a course.
    counter = std::clamp(prefs.getInt(state::kUnlockedLevel), 1, kPages);
    if (LevelNumber) LevelNumber->setText(std::to_string(counter));
    // Opening counts as a page turn: the arrows wait the same 1.15 seconds until trans shows them.
    showArrows(false);
    invoke("trans", kTurnSeconds);
    if (Stars) Stars->setFillAmount(prefs.getFloat(state::starKey(counter), 0.0f));
}

void Levels::playClick() {
    const platform::Camera* camera = platform::findMainCamera(engine());
    const platform::Vec3 at = camera ? camera->transform().position() : platform::Vec3(0);
    engine().services().get<platform::SoundPlayer>().playClipAtPoint(
        click, at, engine().services().get<platform::PrefsStore>().getFloat(state::kSound));
}

void Levels::showArrows(bool visible) {
    show(nextbutton, visible);
    show(PreviousButton, visible);
}

void Levels::next() { turn(true); }
void Levels::previous() { turn(false); }

void Levels::turn(bool forward) {
    playClick();
    // With the arrows hidden, neither can be pressed again until trans runs, so turns do not
    // overlap.
    showArrows(false);
    invoke("trans", kTurnSeconds);
    if (anim) {
        anim->setBool("reverse", !forward);
        anim->setBool("forward", forward);
    }
    if (forward)
        counter = counter == kPages ? 1 : counter + 1;
    else
        counter = counter == 1 ? kPages : counter - 1;
    showPage();
}

void Levels::showPage() {
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    if (LevelNumber) LevelNumber->setText(std::to_string(counter));
    // The stored value is the highest unlocked level: with 4 stored, page 4 shows play and page 5
    // the lock. Once it is 16, no page is locked.
    const bool isLocked = prefs.getInt(state::kUnlockedLevel) < counter;
    show(PlayButton, !isLocked);
    show(LockButton, isLocked);
    if (Stars) Stars->setFillAmount(prefs.getFloat(state::starKey(counter), 0.0f));
}

// Ends a turn. Both animator flags rest at true; turn then clears the one opposite to its
// direction, which is how the animator learns which way to go.
void Levels::trans() {
    showArrows(true);
    if (anim) {
        anim->setBool("reverse", true);
        anim->setBool("forward", true);
    }
}

void Levels::loadingad() {}

void Levels::Play() {
    playClick();
    show(LoadingBar, true);
    invoke("loadingad", kLoadingAdDelay);
    startRoutine(lod());
}

void Levels::Locked() {
    playClick();
    if (notice) notice->Show(LevelsR::lockedNotice(counter));
}

platform::Routine Levels::lod() {
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    // Saved before the load begins, because CarRescue reads this value on its first frame to pick
    // the course.
    if (counter <= prefs.getInt(state::kUnlockedLevel)) prefs.setInt(state::kCurrentLevel, counter);
    async = engine().scenes().loadAsync("scene10");
    co_await platform::waitFor(async);
}

void Levels::backlevel() {
    playClick();
    engine().scenes().load("menu");
}

void Levels::onAfterFrame() {
    if (engine().services().get<platform::InputModel>().keyDown(platform::kBackKey)) backlevel();
    // `async` is null until lod has started the load, so the bar is left alone before then.
    if (async && progressBar && progressBar->isActiveAndEnabled()) progressBar->setFillAmount(async->progress());
}
