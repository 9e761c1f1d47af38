// The level ring: which level stands in front for every stored unlocked level, the
// steps both ways and their wrap, the lock on the play button, swipes judged by their
// last movement inside the touch area, and the start of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "levelselect/LevelsR.h"
#include "platform/content/scene_files.h"
#include "platform/core/engine.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_model.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/test_runtime.h"

namespace {

using nlohmann::json;
using platform::Vec2;
using platform::Vec3;

// Fifteen slots share the circle, so neighbours stand 24 degrees apart. The tests use the same two
// constants for their expected positions and tolerances.
constexpr int kRing = 15;
constexpr float kRadius = 600;

// Slot s of a ring seen from its front: slot 0 nearest, slots turning away to the right.
Vec3 slotPosition(int s) {
    // Slot 1 is at 24 degrees, which gives x of about 244 and z of about 52. Slots 7 and 8 are the
    // farthest, at z of about 1187, and slot 14 mirrors slot 1 at x of about -244.
    const float a = static_cast<float>(s) * 2 * 3.14159265f / kRing;
    return {kRadius * std::sin(a), 0, kRadius - kRadius * std::cos(a)};
}
// The yaw runs against the slot number: slot 1 gives 336 and slot 14 gives 24. The fmod turns the
// 360 of slot 0 into 0.
float slotYaw(int s) { return std::fmod(360.0f - 24.0f * static_cast<float>(s), 360.0f); }

// A level screen with `buttons` level buttons and `slots` elements in the other arrays.
json ringScene(int buttons = kRing, int slots = kRing) {
    // The two counts differ only for the test of wrong array sizes. `buttons` sets the length of
    // images and locks, `slots` that of stars and the four vector arrays.
    json ring = {{"name", "Ring"}, {"children", json::array()}};
    json images = json::array(), stars = json::array(), locks = json::array();
    // Level k + 1 starts on slot k, so before any glide level 1 is in front.
    for (int k = 0; k < buttons; ++k) {
        const Vec3 p = slotPosition(k);
        ring["children"].push_back(
            {{"name", "Level" + std::to_string(k + 1)},
             {"position", {p.x, p.y, p.z}},
             {"rotation", {0, slotYaw(k), 0}},
             {"components", {{{"type", "RectTransform"}, {"size", {200, 260}}}, {{"type", "FillImage"}}}},
             {"children",
              {{{"name", "Star"},
                {"components",
                 {{{"type", "RectTransform"}, {"size", {150, 30}}},
                  {{"type", "FillImage"}, {"fillMethod", "horizontal"}}}}},
               {{"name", "Lock"},
                {"components",
                 {{{"type", "RectTransform"}, {"size", {60, 60}}},
                  {{"type", "FillImage"}, {"picture", "locked"}}}}}}}});
        images.push_back("Canvas/Ring/Level" + std::to_string(k + 1));
        locks.push_back("Canvas/Ring/Level" + std::to_string(k + 1) + "/Lock");
        stars.push_back("Canvas/Ring/Level" + std::to_string(k + 1) + "/Star");
    }
    while (static_cast<int>(stars.size()) < slots) stars.push_back(nullptr);
    // The padding above has made the list at least `slots` long, so this position exists. With 15
    // buttons and 14 slots one entry is dropped, and with equal counts nothing is.
    stars.erase(stars.begin() + slots, stars.end());
    // These are placeholders of the right length. A later test sees a button glide to
    // slotPosition(1), which is not zero, so the screen takes its targets from where the buttons
    // stand and not from these values.
    json vectors = json::array();
    for (int s = 0; s < slots; ++s) vectors.push_back({0, 0, 0});
    const json ui = {{"type", "RectTransform"}, {"size", {300, 100}}};
    // The button starts with the unlocked picture, the same name that LevelsR is given below, and
    // the tests tell a locked level by this field changing to "locked".
    const json play = {
        {"name", "Play"},
        {"components", {ui, {{"type", "FillImage"}}, {{"type", "UiButton"}, {"normalPicture", "unlocked"}}}}};
    const json bar = {{"name", "Bar"}, {"components", {ui, {{"type", "FillImage"}, {"fillAmount", 0}}}}};
    const json loading = {{"name", "Loading"}, {"active", false}, {"children", {bar}}};
    const json canvas = {{"name", "Canvas"},
                         {"components", {{{"type", "Canvas"}, {"perspective", 1400}}}},
                         {"children", {ring, play, loading}}};
    const json camera = {
        {"name", "Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}, {"main", true}}}}};
    const json levels = {{"type", "LevelsR"},
                         {"images", images},
                         {"refPos", vectors},
                         {"refAng", vectors},
                         {"Rot", vectors},
                         {"pos", vectors},
                         {"stars", stars},
                         {"locked", "locked"},
                         {"Unlocked", "unlocked"},
                         {"nxt", "Canvas/Play"},
                         {"click", "click"},
                         {"LoadingScreen", "Canvas/Loading"},
                         {"progressBar", "Canvas/Loading/Bar"},
                         {"music", "Music"},
                         {"locks", locks}};
    const json screen = {{"name", "Screen"}, {"components", {levels}}};
    // Music is a template and not one of the scene's objects, so an object with this tag exists
    // after loading only if the screen made it or one was there before.
    const json music = {{"name", "Music"},
                        {"tag", "music"},
                        {"components", {{{"type", "AudioSource"}, {"clip", "music"}, {"loop", true}}}}};
    // The order of the objects matters: the screen must stay third, because the expected messages
    // about wrong arrays name objects[2].
    return {{"templates", {{"Music", music}}}, {"objects", {canvas, camera, screen}}};
}

class LevelRing : public ::testing::Test {
protected:
    // Before the runtime, which still writes to the trace as it closes.
    std::vector<json> trace;
    test::TestRuntime rt;

    // The screen size is set before a scene is loaded, since the expected touch area follows from
    // it. The sink is in place equally early, so that sounds made during set-up are recorded too.
    LevelRing() {
        rt.engine().app().setScreenSize(1280, 720);
        rt.engine().trace().setSink([this](const json& e) { trace.push_back(e); });
    }
    // Loads the screen with "unlockedlevel" = `unlocked` (none when 0); set-up runs.
    LevelsR& open(int unlocked) {
        // The preference has to be there before the load, because set-up reads it. A second call
        // replaces the screen, so a reference from an earlier call must not be used after it.
        if (unlocked) rt.prefs().setInt("unlockedlevel", unlocked);
        rt.loadScene(ringScene().dump(), "_LevelScreen");
        rt.frames(1);
        return screen();
    }
    LevelsR& screen() { return rt.component<LevelsR>("Screen"); }
    std::string playPicture() { return rt.component<platform::UiButton>("Canvas/Play").normalPicture; }
    // Counts from zero: buttonAt(0) is the button named Level1, wherever on the ring it stands at
    // the moment.
    Vec3 buttonAt(int k) { return rt.object("Canvas/Ring/Level" + std::to_string(k + 1)).transform().localPosition(); }
    // A touch in the dispatcher's convention (top-left origin) as the platform reports it.
    void touch(platform::TouchPhase phase, float x, float yFromTop) {
        // The input model counts y from the bottom, so 300 from the top is queued as 420. A frame
        // follows at once, so a gesture's phases are handled one per frame.
        rt.engine().services().get<platform::InputModel>().queueTouch(5, phase, {x, 720 - yFromTop});
        rt.frames(1);
    }
    // Counts the click sounds since the fixture was made, including presses that lead nowhere, so
    // a test compares the count before and after an action.
    int steps() {
        int clicks = 0;
        for (auto& e : trace)
            if (e["event"] == "sound" && e["clip"] == "click") ++clicks;
        return clicks;
    }
};

TEST_F(LevelRing, TheHighestUnlockedLevelGlidesToTheFrontForEveryStoredValue) {
    // Sixteen is included because it is the value after the last level is finished. Unlike the
    // paged selector, the ring then puts level 1 in front.
    for (int unlocked = 1; unlocked <= 16; ++unlocked) {
        test::TestRuntime fresh;
        fresh.prefs().setInt("unlockedlevel", unlocked);
        fresh.loadScene(ringScene().dump(), "_LevelScreen");
        fresh.frames(1);
        LevelsR& r = fresh.component<LevelsR>("Screen");
        const int front = unlocked <= 15 ? unlocked : 1;
        // The offset is how many slots the buttons are moved on. For 7 unlocked it is 9, and the
        // button with k = 6 lands on slot (9 + 6) % 15 = 0, the front.
        const int offset = unlocked <= 15 ? (16 - unlocked) % 15 : 0;
        EXPECT_EQ(r.n, offset) << "unlocked " << unlocked;
        EXPECT_EQ(r.i, r.n);
        EXPECT_EQ(r.counter, front) << "unlocked " << unlocked;
        for (int k = 0; k < kRing; ++k) {
            const auto slot = static_cast<std::size_t>((offset + k) % kRing);
            EXPECT_EQ(r.pos[static_cast<std::size_t>(k)], r.refPos[slot]);
            EXPECT_EQ(r.Rot[static_cast<std::size_t>(k)], r.refAng[slot]);
        }
        // The button of the front level ends up on the front slot, as near as 1.05 s of
        // gliding at rate 5 brings it from across the ring (about 0.4 % of the way short).
        fresh.seconds(3);
        // The farthest slot is about 1193 units from the front, so 0.4 % of the way leaves about
        // 5, inside the tolerance of 6.
        const Vec3 at = fresh.object("Canvas/Ring/Level" + std::to_string(front)).transform().localPosition();
        EXPECT_NEAR(glm::distance(at, slotPosition(0)), 0, 0.01f * kRadius) << "unlocked " << unlocked;
        EXPECT_FALSE(r.left || r.Right) << "the glide stops 1.05 s after set-up";
        EXPECT_EQ(fresh.component<platform::UiButton>("Canvas/Play").normalPicture, "unlocked");
    }
}

TEST_F(LevelRing, AFirstVisitStoresLevelOneAndShowsTheStoredRatings) {
    // Level 3 has a stored rating and level 4 has none, so the two stars tell a value that was
    // read from the empty default.
    rt.prefs().setFloat("star3", 0.75f);
    LevelsR& r = open(0);
    EXPECT_EQ(rt.prefs().getInt("unlockedlevel", -1), 1);
    EXPECT_EQ(r.counter, 1);
    EXPECT_FLOAT_EQ(rt.component<platform::FillImage>("Canvas/Ring/Level3/Star").fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(rt.component<platform::FillImage>("Canvas/Ring/Level4/Star").fillAmount(), 0.0f);
    // On the 1280 x 720 screen the area starts at 20 % of the width, is 60 % wide and covers 80 %
    // of the height, which leaves the bottom fifth outside.
    EXPECT_EQ(r.TouchArea.x, 256);
    EXPECT_EQ(r.TouchArea.width, 768);
    EXPECT_EQ(r.TouchArea.height, 576);
    ASSERT_NE(rt.engine().findWithTag("music"), nullptr);
    EXPECT_TRUE(platform::TouchDispatcher::simulateMouseWithTouches(rt.engine()));
}

TEST_F(LevelRing, ItsClicksSoundAtTheSoundSetting) {
    for (float sound : {0.0f, 1.0f}) {
        std::vector<json> clicks;  // before the runtime, which still writes as it closes
        test::TestRuntime fresh;
        fresh.engine().trace().setSink([&](const json& e) {
            if (e["event"] == "sound" && e["clip"] == "click") clicks.push_back(e);
        });
        fresh.prefs().setFloat("sound", sound);
        fresh.loadScene(ringScene().dump(), "_LevelScreen");
        fresh.frames(1);
        fresh.component<LevelsR>("Screen").next();
        // Exactly one click is expected even at volume 0: a silent click is still played and
        // traced. Set-up itself must add none.
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0]["volume"], sound);
    }
}

TEST_F(LevelRing, MusicIsMadeOnlyWhenNoneIsPlaying) {
    // This object has the tag but no AudioSource, so the tag alone decides. It is kept across
    // scenes because open() replaces the scene it was made in.
    auto& playing = rt.engine().createObject("OldMusic");
    playing.setTag("music");
    rt.engine().keepAcrossScenes(playing);
    open(1);
    EXPECT_EQ(rt.engine().findAllWithTag("music").size(), 1u);
}

TEST_F(LevelRing, TheRingShowsALockOnEveryLevelNotYetUnlocked) {
    // With 7 unlocked the locks show on levels 8 to 15, and with 16 on none.
    for (int unlocked : {7, 16}) {
        test::TestRuntime fresh;
        fresh.prefs().setInt("unlockedlevel", unlocked);
        fresh.loadScene(ringScene().dump(), "_LevelScreen");
        fresh.frames(1);
        for (int level = 1; level <= kRing; ++level)
            EXPECT_EQ(fresh.object("Canvas/Ring/Level" + std::to_string(level) + "/Lock").activeSelf(),
                      level > unlocked)
                << "level " << level << " with " << unlocked << " unlocked";
    }
}

TEST_F(LevelRing, StepsWrapBothWays) {
    LevelsR& r = open(1);
    // Stepping forward raises n and lowers the level, as the ring turns the other way: n = 1 puts
    // 15 in front and n = 14 puts 2 there. Both values wrap within the fifteen.
    r.next();
    EXPECT_EQ(r.counter, 15) << "from level 1 forward wraps to 15";
    EXPECT_EQ(r.n, 1);
    r.Back();
    EXPECT_EQ(r.counter, 1);
    r.Back();
    EXPECT_EQ(r.counter, 2);
    EXPECT_EQ(r.n, 14);

    // This opens a new screen, so from here on the test uses `top` and leaves `r` alone.
    LevelsR& top = open(15);
    EXPECT_EQ(top.counter, 15);
    top.Back();
    EXPECT_EQ(top.counter, 1) << "from level 15 backward wraps to 1";
    EXPECT_EQ(top.n, 0);
}

TEST_F(LevelRing, TheScreenTakesTheMainCameraItsClicksSoundAtWhileItIsSetUp) {
    // The scene is loaded directly because open() would run a frame, and the camera has to be
    // known before that.
    rt.loadScene(ringScene().dump(), "_LevelScreen");
    EXPECT_EQ(screen().mainCameraTransform.get(), &rt.object("Camera")) << "before its first frame";
}

TEST_F(LevelRing, ALockedLevelShowsTheLockAndCannotBeStarted) {
    LevelsR& r = open(7);
    ASSERT_EQ(r.counter, 7);
    // Forward leads to the lower level 6, so two steps back are needed to pass 7 and reach 8, the
    // first locked one.
    r.next();
    EXPECT_EQ(r.counter, 6);
    EXPECT_EQ(playPicture(), "unlocked");
    r.Back();
    r.Back();
    EXPECT_EQ(r.counter, 8);
    EXPECT_EQ(playPicture(), "locked");
    const int clicks = steps();
    r.load();
    EXPECT_EQ(steps(), clicks + 1) << "the press still clicks";
    // A start that is allowed begins its load after 2 s, so waiting 2.5 s shows that none was
    // merely delayed.
    rt.seconds(2.5);
    EXPECT_FALSE(rt.object("Canvas/Loading").activeSelf());
    EXPECT_FALSE(rt.prefs().hasKey("currentlevel"));
    EXPECT_EQ(r.async, nullptr) << "no load starts";
}

TEST_F(LevelRing, AStepGlidesTheButtonsAtRateFiveAndStopsAfterASecond) {
    LevelsR& r = open(1);
    // The glide from set-up has to end first, or its movement would mix with that of the step
    // measured below.
    rt.seconds(2);
    ASSERT_FALSE(r.left || r.Right);
    r.next();
    // Read after next() but before a frame, this is still the front slot: the step sets new
    // targets, and the frames do the moving.
    const Vec3 from = buttonAt(0);
    rt.frames(1);
    // One frame covers 5 x 1/60 of the remaining way.
    EXPECT_NEAR(glm::distance(buttonAt(0), glm::mix(from, slotPosition(1), 5.0f / 60)), 0, 0.01f);
    rt.seconds(1.1);
    EXPECT_FALSE(r.Right) << "\"disabling\" 1.05 s after the step";
    const Vec3 stopped = buttonAt(0);
    // The positions must be exactly equal, because a glide that was only slowing down would still
    // shift the button a little.
    rt.frames(10);
    EXPECT_EQ(buttonAt(0), stopped);
}

// One gesture and the level it should lead to. The movements of 0.2 and 0.3 px lie on either side
// of the smallest one that counts as a swipe.
struct Swipe {
    const char* name;
    float lastMove;     // x of the last movement event, pixels
    bool cancel;        // the touch is cancelled rather than lifted
    float endYFromTop;  // where the finger leaves the screen
    int levelAfter;     // from level 5 in front
};

class LevelRingSwipe : public LevelRing, public ::testing::WithParamInterface<Swipe> {};

TEST_P(LevelRingSwipe, TheLastMovementDecides) {
    const Swipe s = GetParam();
    LevelsR& r = open(5);
    rt.seconds(2);
    touch(platform::TouchPhase::Began, 600, 300);
    // These 40 px to the right would step to level 4 on their own. The cases that end on 5 or 6
    // prove that they are forgotten.
    touch(platform::TouchPhase::Moved, 640, 300);               // a long movement first...
    touch(platform::TouchPhase::Moved, 640 + s.lastMove, 300);  // ...then only the last counts
    // The touch ends at the x of its last movement, so the ending adds no distance of its own.
    touch(s.cancel ? platform::TouchPhase::Cancelled : platform::TouchPhase::Ended, 640 + s.lastMove, s.endYFromTop);
    EXPECT_EQ(r.counter, s.levelAfter) << s.name;
}

// Test names may hold only letters, digits and underscores, so the index names the case and its
// readable text appears in the failure message.
INSTANTIATE_TEST_SUITE_P(Swipes, LevelRingSwipe,
                         ::testing::Values(Swipe{"right 0.2 px, lifted", 0.2f, false, 300, 5},
                                           Swipe{"right 0.3 px, lifted", 0.3f, false, 300, 4},
                                           Swipe{"right 0.3 px, cancelled", 0.3f, true, 300, 4},
                                           Swipe{"left 0.3 px, lifted", -0.3f, false, 300, 6},
                                           Swipe{"left 0.3 px, cancelled", -0.3f, true, 300, 6},
                                           Swipe{"right 0.3 px, lifted below the area", 0.3f, false, 650, 5}),
                         [](const auto& param) { return std::to_string(param.index); });

TEST_F(LevelRing, ATouchEndingOutsideTheAreaLeavesTheGlideRunning) {
    // There is no wait after open(), unlike in the swipe tests: the stop of the set-up glide must
    // still be pending for the touch to cancel it.
    LevelsR& r = open(5);
    touch(platform::TouchPhase::Began, 600, 300);  // inside: the pending stop is cancelled
    touch(platform::TouchPhase::Moved, 700, 300);
    touch(platform::TouchPhase::Ended, 700, 650);  // in the bottom fifth
    // Three seconds is far beyond the usual 1.05 s, so a stop that was still scheduled would have
    // run by now.
    rt.seconds(3);
    EXPECT_EQ(r.counter, 5);
    EXPECT_TRUE(r.Right) << "nothing scheduled the stop";
    EXPECT_FALSE(r.isInvoking("disabling"));
}

TEST_F(LevelRing, TheFirstMovementAfterSetUpIsMeasuredFromTheCorner) {
    LevelsR& r = open(5);
    touch(platform::TouchPhase::Began, 400, 300);
    // The finger has not moved since it came down, yet the whole distance from (0, 0) counts, so
    // the beginning of a touch does not set the point to measure from.
    touch(platform::TouchPhase::Moved, 400, 300);
    EXPECT_EQ(r.Mag, Vec2(400, 300)) << "from (0, 0)";
    touch(platform::TouchPhase::Ended, 400, 300);
    EXPECT_EQ(r.counter, 4) << "a rightward step";
    // A touch that does not move does nothing.
    touch(platform::TouchPhase::Began, 500, 300);
    // The earlier rightward movement must not be used again, or this touch would step on to level
    // 3.
    touch(platform::TouchPhase::Stationary, 500, 300);
    touch(platform::TouchPhase::Ended, 500, 300);
    EXPECT_EQ(r.counter, 4);
}

TEST_F(LevelRing, StartingALevelStoresItAndLoadsTheGameplaySceneTwoSecondsLater) {
    LevelsR& r = open(3);
    r.Back();
    // Starting from 3 the steps go to 4, 3 and 2, so the level stored below is the one in front
    // and not the highest unlocked.
    r.next();
    r.next();
    ASSERT_EQ(r.counter, 2);
    r.load();
    EXPECT_TRUE(rt.object("Canvas/Loading").activeSelf());
    EXPECT_EQ(rt.prefs().getInt("currentlevel"), 2);
    EXPECT_EQ(rt.engine().app().asyncUploadBufferSize(), 256);
    EXPECT_EQ(rt.engine().app().asyncUploadTimeSlice(), 15);
    EXPECT_TRUE(r.isInvoking("ShowLoadingAd"));
    // This stops 0.1 s short of the delay, and the loop below then finds the frame in which the
    // load starts.
    rt.seconds(1.9);
    EXPECT_EQ(r.async, nullptr);
    // Frame by frame: the screen is gone a few frames after the load starts.
    int waited = 0;
    while (!r.async && waited < 12) {
        rt.frames(1);
        ++waited;
    }
    // The loop can also end at its limit of 12 frames, so the pointer is checked before it is
    // used.
    ASSERT_NE(r.async, nullptr);
    EXPECT_EQ(r.async->scene(), "_GamePlay");
    // The tolerance of one and a half frames accepts 5, 6 or 7 waited frames around the ideal 6.
    EXPECT_NEAR(1.9 + waited / 60.0, 2.0, 1.5 / 60) << "2 s after the press";
}

TEST(LevelRingScene, TheArraysMustHoldTheFifteenLevels) {
    struct Case {
        int buttons, slots;
        const char* message;
    };
    // The button array must match exactly, so 16 is refused like 14, while refPos needs at least
    // 15. In the first and third case one count is right, so the message can be about the other
    // alone.
    for (Case c : {Case{14, 15, "images to hold exactly 15 level buttons (it holds 14)"},
                   Case{16, 16, "images to hold exactly 15 level buttons (it holds 16)"},
                   Case{15, 14, "refPos to hold at least 15 elements (it holds 14)"}}) {
        test::TestRuntime rt;
        std::string error;
        std::string text = ringScene(c.buttons, c.slots).dump();
        auto doc = platform::parseSceneText(text, "_LevelScreen.json", error);
        // Parsing has to succeed first, so that the error checked below comes from building the
        // scene.
        ASSERT_TRUE(error.empty()) << error;
        auto scene = rt.runtime().sceneFiles().buildScene(rt.engine(), doc, "_LevelScreen.json", "_LevelScreen", error);
        EXPECT_EQ(scene, nullptr);
        EXPECT_NE(error.find(std::string("_LevelScreen.json: objects[2].components[0]: expected ") + c.message),
                  std::string::npos)
            << error;
    }
}

}  // namespace
