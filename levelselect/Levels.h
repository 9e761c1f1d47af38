#pragma once
// The paged level selector: one level a page, with its number, its rating and either a
// play button or a lock sign; arrows turn the pages with an animation, the device's
// back key returns to the menu, and the play button loads the level behind a loading
// bar; a press of the lock says which level to finish. It shares the ring screen's rules
// for unlocking, ratings, "currentlevel" and what a locked level says.
#include <memory>
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/prefab.h"
#include "platform/core/routine.h"
#include "platform/ui/graphics.h"

namespace platform {
class AsyncLoad;
}
class Notice;

class Levels : public platform::Component {
    STUNT_COMPONENT(Levels)
public:
    static void describe(platform::ClassBuilder<Levels>& c);

    static constexpr int kPages = 15;
    // The arrows stay hidden while a page turns.
    static constexpr double kTurnSeconds = 1.15;
    static constexpr double kLoadingAdDelay = 1.5;

    int counter = 0;
    platform::Handle<platform::TextLabel> LevelNumber;
    platform::Handle<platform::SceneObject> LockButton;
    platform::Handle<platform::SceneObject> PlayButton;
    platform::Handle<platform::FillImage> Stars;
    platform::Handle<platform::SceneObject> LoadingBar;
    std::string click;
    platform::Prefab music;
    platform::Handle<platform::Animator> anim;
    platform::Handle<platform::SceneObject> nextbutton;
    platform::Handle<platform::SceneObject> PreviousButton;
    std::shared_ptr<platform::AsyncLoad> async;
    platform::Handle<platform::FillImage> progressBar;
    platform::Handle<Notice> notice;

    void next();
    void previous();
    void Play();
    void Locked();
    void backlevel();

    void onCreated() override;
    void onAfterFrame() override;

private:
    void trans();
    void loadingad();
    platform::Routine lod();
    void turn(bool forward);
    void showPage();
    void showArrows(bool visible);
    void playClick();
};
