#pragma once
// The level screen: fifteen level buttons stand on a ring of fifteen slots, the one on
// the front slot is the selected level, arrows or a horizontal swipe step the ring one
// slot at a time and the buttons glide to their new slots. The play button starts the
// front level when it is unlocked, behind a loading screen with a progress bar; while
// the front level is locked it shows greyed, and a press says which level to finish.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/prefab.h"
#include "platform/core/routine.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"

namespace platform {
class AsyncLoad;
}
class Notice;

// A rectangle in screen pixels from the top-left corner, y growing downward.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    // Inside when xMin <= x < xMax and yMin <= y < yMax.
    bool contains(platform::Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

class LevelsR : public platform::Component {
    STUNT_COMPONENT(LevelsR)
public:
    static void describe(platform::ClassBuilder<LevelsR>& c);

    // The ring holds exactly this many buttons; the selected-level rule counts on it.
    static constexpr int kRingSize = 15;
    // Share of the remaining way a button glides per second.
    static constexpr float kGlideRate = 5;
    static constexpr double kSettleAfterStep = 1.05;
    static constexpr double kSettleAfterTouch = 2.0;
    // Pixels of the last movement before the finger lifts.
    static constexpr float kSwipeNextEnded = 0.255f;
    static constexpr float kSwipeNextCancelled = 0.25f;
    static constexpr float kSwipeBack = -0.25f;
    static constexpr double kAdDelay = 0.1;
    static constexpr double kLoadDelay = 2.0;
    static constexpr int kUploadBuffer = 256;
    static constexpr int kUploadSlice = 15;

    // Element k is the button of level k + 1.
    std::vector<platform::Handle<platform::RectTransform>> images;
    // The slots, captured from the buttons as authored: slot s is where button s stands.
    std::vector<platform::Vec3> refPos;
    std::vector<platform::Vec3> refAng;
    int i = 0;  // always equal to n
    // Where each button glides to.
    std::vector<platform::Vec3> Rot;
    std::vector<platform::Vec3> pos;
    std::vector<platform::Handle<platform::FillImage>> stars;
    // Under each star: the time of the level's best run (ghosts/levelN.run), when there is one.
    std::vector<platform::Handle<platform::TextLabel>> bests;
    // The ring offset: button k's target is slot (n + k) mod 15.
    int n = 0;
    // The latest finger direction, and together the glide switch.
    bool left = false;
    bool Right = false;
    std::string locked;
    std::string Unlocked;
    platform::Handle<platform::UiButton> nxt;
    std::string click;
    platform::Handle<platform::SceneObject> LoadingScreen;
    platform::Vec2 Previous{0, 0};
    platform::Vec2 Current{0, 0};
    platform::Vec2 Mag{0, 0};
    ScreenRect TouchArea;
    std::shared_ptr<platform::AsyncLoad> async;
    int counter = 0;
    platform::Handle<platform::FillImage> progressBar;
    platform::Prefab music;
    platform::Handle<platform::SceneObject> mainCameraTransform;
    // Optional lock signs on the ring, element k on the button of level k + 1: shown
    // at set-up for the levels the player cannot start yet.
    std::vector<platform::Handle<platform::SceneObject>> locks;
    // The play button's panel and caption, greyed to `lockedColor` and a faint caption
    // while the front level is locked; `notice` says why a press then does nothing.
    platform::Handle<platform::FillImage> playPanel;
    platform::Handle<platform::TextLabel> playCaption;
    platform::Color lockedColor{0.38f, 0.4f, 0.44f, 1};
    platform::Handle<Notice> notice;

    // The level on the front slot for ring offset `offset`: 1 at 0, else 16 - offset.
    static int selectedLevel(int offset);
    // Whether `level` shows as locked with "unlockedlevel" = `unlocked`; level 1 never does.
    static bool isLocked(int level, int unlocked);
    // What a press of PLAY says on locked `level`: finishing the level before it unlocks it.
    static std::string lockedNotice(int level);
    static constexpr float kLockedCaptionAlpha = 0.45f;

    void next();
    void Back();
    void load();
    void prev();
    void startFront(int z);
    void LoadingBuffer();

    void Begin4(int fingerId, platform::Vec2 position);
    void Moved4(int fingerId, platform::Vec2 position);
    void Stationary4(int fingerId, platform::Vec2 position);
    void Ended4(int fingerId, platform::Vec2 position);
    void Cancelled4(int fingerId, platform::Vec2 position);

    void onCreated() override;
    void onEnabled() override;
    void onAfterFrame() override;
    void onDestroyed() override;

private:
    void disabling();
    void ShowLoadingAd();
    platform::Routine LoadALevel();
    void step(bool forward);
    void retarget();
    void touchLifted(platform::Vec2 position, float nextThreshold);
    void playClick();
    bool frontLocked() const;
    void showPlayState();

    platform::Color playColor_{1, 1, 1, 1};
    float captionAlpha_ = 1;
};
