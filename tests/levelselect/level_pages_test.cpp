// The paged level selector: one level a page, the turn both ways with its wrap and
// its animation switches, the lock, the start of a level and the back key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "levelselect/Levels.h"
#include "platform/anim/animator.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_model.h"
#include "platform/prefs/prefs_store.h"

namespace {

using nlohmann::json;

// Builds the scene in code: a canvas with the parts the selector drives, and a Page object whose
// Levels component finds them by path. Renaming an object here means changing its path in the
// Levels entry too.
json pagesScene() {
    // Gives an element its RectTransform first and then whatever extra components the caller
    // lists, so a plain call yields a bare rectangle.
    auto ui = [](const char* name, json extra = json::array()) {
        json components = {{{"type", "RectTransform"}, {"size", {100, 100}}}};
        for (auto& c : extra) components.push_back(c);
        return json{{"name", name}, {"components", components}};
    };
    json canvas = {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}};
    json loading = ui("Loading", json::array({{{"type", "FillImage"}}}));
    loading["active"] = false;
    loading["children"] = {ui("Bar", json::array({{{"type", "FillImage"}, {"fillAmount", 0}}}))};
    canvas["children"] = {ui("Number", json::array({{{"type", "TextLabel"}}})),
                          ui("Lock", json::array({{{"type", "FillImage"}}})),
                          ui("Play", json::array({{{"type", "FillImage"}}, {{"type", "UiButton"}}})),
                          ui("Stars", json::array({{{"type", "FillImage"}, {"fillMethod", "horizontal"}}})),
                          ui("Next", json::array({{{"type", "FillImage"}}})),
                          ui("Previous", json::array({{{"type", "FillImage"}}})),
                          loading};
    // Index 1 is Lock by its place in the list above, so putting an element in front of it would
    // switch off the wrong one.
    canvas["children"][1]["active"] = false;  // the shown level is unlocked at first
    // The Animator sits on the same object as Levels, and both switches start false, so a true
    // value seen later was set by a turn.
    const json page = {{"name", "Page"},
                       {"components",
                        {{{"type", "Animator"}, {"parameters", {{"forward", false}, {"reverse", false}}}},
                         {{"type", "Levels"},
                          {"LevelNumber", "Canvas/Number"},
                          {"LockButton", "Canvas/Lock"},
                          {"PlayButton", "Canvas/Play"},
                          {"Stars", "Canvas/Stars"},
                          {"LoadingBar", "Canvas/Loading"},
                          {"click", "click"},
                          {"anim", "Page"},
                          {"nextbutton", "Canvas/Next"},
                          {"PreviousButton", "Canvas/Previous"},
                          {"progressBar", "Canvas/Loading/Bar"}}}}};
    return {{"objects", {canvas, page}}};
}

class LevelPages : public ::testing::Test {
protected:
    // Test content holds small "menu" and "scene10" scenes to arrive in.
    app::Runtime runtime{app::RuntimeOptions{STUNT_TEST_DATA, {}, {}}};
    platform::Engine& engine = runtime.engine();

    // Stores the progress before the scene is built, because the selector reads it during set-up.
    // Passing 0 stores nothing, which stands for a first visit. The one frame at the end lets
    // set-up finish before a test looks at the page.
    Levels& open(int unlocked) {
        if (unlocked) runtime.prefs().setInt("unlockedlevel", unlocked);
        std::string error;
        auto scene = runtime.sceneFiles().buildScene(engine, pagesScene(), "pages.json", "pages", error);
        EXPECT_TRUE(scene) << error;
        engine.replaceActiveScene(std::move(scene), false);
        frames(1);
        return pages();
    }
    Levels& pages() { return *engine.findPath("Page")->getComponent<Levels>(); }
    // Time moves in fixed steps of 1/60 s, so frames(70) is about 1.17 s, just past the 1.15 s for
    // which the arrows stay hidden.
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine.tick(1.0 / 60);
    }
    bool shown(const char* path) { return engine.findPath(path)->activeSelf(); }
    std::string number() { return engine.findPath("Canvas/Number")->getComponent<platform::TextLabel>()->text; }
};

// The fallback of -1 tells a stored 1 from a missing value, so the check proves that set-up wrote
// the preference. Page 15 is locked because 15 is above the unlocked level 1.
TEST_F(LevelPages, AFirstVisitShowsPageOneAndTurnsBackToALockedFifteen) {
    Levels& p = open(0);
    EXPECT_EQ(runtime.prefs().getInt("unlockedlevel", -1), 1);
    EXPECT_EQ(number(), "1");
    EXPECT_FALSE(shown("Canvas/Next")) << "the arrows wait 1.15 s";
    frames(70);
    EXPECT_TRUE(shown("Canvas/Next"));
    p.previous();
    EXPECT_EQ(number(), "15");
    EXPECT_TRUE(shown("Canvas/Lock"));
    EXPECT_FALSE(shown("Canvas/Play"));
}

TEST_F(LevelPages, TurnsWrapAndShowTheLockAndRatingOfEachPage) {
    // The rating is stored before open() and belongs to a level that is still locked: page 6 shows
    // its stars and its lock together.
    runtime.prefs().setFloat("star6", 0.5f);
    Levels& p = open(5);
    EXPECT_EQ(p.counter, 5);
    p.next();
    EXPECT_EQ(number(), "6");
    EXPECT_TRUE(shown("Canvas/Lock"));
    EXPECT_FLOAT_EQ(engine.findPath("Canvas/Stars")->getComponent<platform::FillImage>()->fillAmount(), 0.5f);
    auto* anim = engine.findPath("Page")->getComponent<platform::Animator>();
    EXPECT_TRUE(anim->getBool("forward"));
    EXPECT_FALSE(anim->getBool("reverse"));
    EXPECT_FALSE(shown("Canvas/Previous")) << "no second turn during a turn";
    frames(70);
    EXPECT_TRUE(anim->getBool("forward") && anim->getBool("reverse")) << "the end of a turn sets both";
    // Calling next() directly works while the arrows are hidden, so these turns need no frames
    // between them: 6 + 9 = 15.
    for (int k = 0; k < 9; ++k) p.next();
    EXPECT_EQ(number(), "15");
    p.next();
    EXPECT_EQ(number(), "1") << "15 forward wraps to 1";
    EXPECT_TRUE(shown("Canvas/Play"));
    p.previous();
    EXPECT_EQ(number(), "15") << "1 backward wraps to 15";
}

// A stored 16 is one past the last page. The counter is held at 15, and that page can still be
// played.
TEST_F(LevelPages, EveryLevelFinishedShowsTheLastPageThatHasACourse) {
    Levels& p = open(16);
    EXPECT_EQ(p.counter, 15);
    EXPECT_EQ(number(), "15");
    p.Play();
    EXPECT_EQ(runtime.prefs().getInt("currentlevel"), 15);
}

TEST_F(LevelPages, PlayingAnUnlockedPageStoresItAndLoadsTheLevelScene) {
    Levels& p = open(5);
    // Two turns back from 5 give 3, which is below the unlocked level, so Play() is allowed to
    // start it.
    p.previous();
    p.previous();
    ASSERT_EQ(p.counter, 3);
    p.Play();
    EXPECT_TRUE(shown("Canvas/Loading"));
    EXPECT_EQ(runtime.prefs().getInt("currentlevel"), 3);
    // This is checked before any frame runs, so the load must have begun inside Play() itself. The
    // assertion also guards the use of the pointer below.
    ASSERT_NE(p.async, nullptr) << "no wait before the load";
    EXPECT_EQ(p.async->scene(), "scene10");
    // The switch may take a few frames, so the loop allows up to ten. It asks the engine and not
    // p, which belongs to the scene being replaced.
    for (int k = 0; k < 10 && engine.activeScene().name() != "scene10"; ++k) frames(1);
    EXPECT_EQ(engine.activeScene().name(), "scene10");
}

TEST_F(LevelPages, TheBackKeyReturnsToTheMenuEvenDuringATurn) {
    Levels& p = open(2);
    // No frame runs between the turn and the key, so the key arrives while the arrows are still
    // hidden. One frame is then enough to reach the menu.
    p.next();
    engine.services().get<platform::InputModel>().queueKey(platform::kBackKey, true);
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "menu");
}

}  // namespace
