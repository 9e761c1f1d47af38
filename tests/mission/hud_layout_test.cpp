// The gameplay display on screens of every shape a player may have: nothing overlaps
// from 4:3 to 21:9 and on a 2400 × 1080 phone, everything stays on the screen and below
// the banner's strip, and an upright screen is covered by the hint to turn it. The
// garage and the level screens keep below the strip as well, and on them and the menu,
// from 4:3 to a wide phone, a notice stands clear of the buttons it speaks for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/portrait_hint.h"
#include "garage/Store.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layers.h"
#include "platform/ui/ui_system.h"
#include "tests/support/test_runtime.h"

namespace {

struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box boxOf(platform::SceneObject& o) {
    const auto c = o.getComponent<platform::RectTransform>()->screenCorners();
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

std::string sceneText(const std::string& scene = "_GamePlay") {
    std::ifstream in(STUNT_CONTENT_DIR "/scenes/" + scene + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What sits on the screen while driving, each a rectangle that must stand alone.
const char* const kDriving[] = {
    "Canvas/GamePlayUI/CarImage",          "Canvas/GamePlayUI/HealthCaption",
    "Canvas/GamePlayUI/HealthBack",        "Canvas/GamePlayUI/Speedometer",
    "Canvas/GamePlayUI/TimeCaption",       "Canvas/GamePlayUI/TimeBack",
    "Canvas/GamePlayUI/TimeLabel",         "Canvas/GamePlayUI/Progress",
    "Canvas/GamePlayUI/PauseButton",       "Canvas/GamePlayUI/ViewButton",
    "Canvas/CarControls/SteerLeft",        "Canvas/CarControls/SteerRight",
    "Canvas/CarControls/Throttle",         "Canvas/CarControls/Brake",
    "Canvas/CarControls/BoostButton",      "Canvas/CarControls/BoostBack",
    "Canvas/CarControls/Throttle/Caption", "Canvas/CarControls/Brake/Caption",
};

// The lowest the banner strip can reach on this screen, in screen pixels from the
// bottom: the ad layer's canvas never scales larger than a screen's own `canvas`.
float bannerBottom(platform::Canvas& canvas, int h) { return static_cast<float>(h) - 54 * canvas.scaleFactor(); }

}  // namespace

TEST(HudLayout, NothingOverlapsFromFourThreeToTwentyOneNineAndOnAPhone) {
    test::TestRuntime rt;
    rt.loadScene(sceneText(), "_GamePlay");
    rt.frames(2);
    rt.object("Canvas/CarControls").setActive(true);
    for (auto [w, h] :
         {std::pair{1280, 720}, {800, 600}, {1024, 768}, {1920, 1080}, {2560, 1080}, {2400, 1080}, {3440, 1440}}) {
        rt.engine().app().setScreenSize(w, h);
        // As low as the banner strip can reach on this screen.
        const float bannerBottom = ::bannerBottom(rt.component<platform::Canvas>("Canvas"), h);
        std::vector<std::pair<std::string, Box>> boxes;
        for (const char* path : kDriving) boxes.emplace_back(path, boxOf(rt.object(path)));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i].second;
            EXPECT_GE(b.x0, 0) << boxes[i].first << " at " << w << "x" << h;
            EXPECT_GE(b.y0, 0) << boxes[i].first << " at " << w << "x" << h;
            EXPECT_LE(b.x1, w + 0.5f) << boxes[i].first << " at " << w << "x" << h;
            EXPECT_LE(b.y1, bannerBottom + 0.5f) << boxes[i].first << " under the banner at " << w << "x" << h;
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                // A caption belongs to its pedal.
                if (boxes[j].first.rfind(boxes[i].first + "/", 0) == 0) continue;
                EXPECT_FALSE(b.overlaps(boxes[j].second))
                    << boxes[i].first << " overlaps " << boxes[j].first << " at " << w << "x" << h;
            }
        }
        // The dialogs fit on the screen below the banner.
        for (const char* panel :
             {"Canvas/Pause", "Canvas/MissionComplete", "Canvas/MissionFail", "Canvas/NosTutorial"}) {
            const Box b = boxOf(rt.object(panel));
            EXPECT_GE(b.y0, 0) << panel << " at " << w << "x" << h;
            EXPECT_LE(b.y1, bannerBottom + 0.5f) << panel << " at " << w << "x" << h;
        }
        // The tutorial leaves the progress strip and the boost button in sight.
        const Box tutorial = boxOf(rt.object("Canvas/NosTutorial"));
        EXPECT_FALSE(tutorial.overlaps(boxOf(rt.object("Canvas/GamePlayUI/Progress")))) << w << "x" << h;
        EXPECT_FALSE(tutorial.overlaps(boxOf(rt.object("Canvas/CarControls/BoostButton")))) << w << "x" << h;
    }
}

TEST(HudLayout, TheGarageTheLevelScreensAndTheMenuKeepBelowTheBannerWithTheirNoticesClear) {
    struct Screen {
        const char* scene;
        const char* canvas;  // the screen's own, scaled at least as much as the ad layer's
        std::vector<std::string> parts;
        std::vector<std::pair<std::string, std::string>> apart;
    };
    const std::string stats = "Canvas/CarStats/" + std::string(Store::kNames[0]);
    // A screen's notice stands clear of the button it speaks for, so the player sees both.
    const Screen screens[] = {
        {"_Store",
         "Canvas",
         {"Canvas/StoreUI/TopBar", "Canvas/StoreUI/Back", "Canvas/StoreUI/CashPanel", "Canvas/StoreUI/FreeLook", stats,
          "Canvas/StartingDialog/Card", "Canvas/StartingDialog/Title", "Canvas/Notice"},
         {{"Canvas/StoreUI/TopBar", stats},
          {"Canvas/Notice", "Canvas/StoreUI/PriceHolder"},
          {"Canvas/Notice", "Canvas/StoreUI/Start"},
          {"Canvas/Notice", "Canvas/StoreUI/ShareReward"}}},
        {"_LevelScreen",
         "Controls",
         {"Controls/Title", "Controls/BackButton", "Controls/Left", "Controls/Right", "Controls/PlayPanel",
          "Controls/Notice"},
         {{"Controls/Title", "Controls/BackButton"}, {"Controls/Notice", "Controls/PlayPanel"}}},
        {"_LevelPages",
         "Canvas",
         {"Canvas/Title", "Canvas/BackButton", "Canvas/Page", "Canvas/PreviousButton", "Canvas/NextButton",
          "Canvas/Notice"},
         {{"Canvas/Title", "Canvas/Page"},
          {"Canvas/BackButton", "Canvas/Page"},
          {"Canvas/Notice", "Canvas/Page/LockButton"},
          {"Canvas/Notice", "Canvas/PreviousButton"},
          {"Canvas/Notice", "Canvas/NextButton"}}},
        {"_Menu",
         "Canvas",
         {"Canvas/Notice"},
         {{"Canvas/Notice", "Canvas/Main/RateButton"},
          {"Canvas/Notice", "Canvas/Main/PrivacyButton"},
          {"Canvas/Notice", "Canvas/Main/MoreGames/PromoA"}}},
    };
    for (const Screen& screen : screens) {
        test::TestRuntime rt;
        rt.loadScene(sceneText(screen.scene), screen.scene);
        rt.frames(1);
        for (auto [w, h] : {std::pair{1280, 720}, {2400, 1080}, {1024, 768}}) {
            rt.engine().app().setScreenSize(w, h);
            const float top = bannerBottom(rt.component<platform::Canvas>(screen.canvas), h);
            for (const std::string& part : screen.parts) {
                const Box b = boxOf(rt.object(part));
                const std::string where =
                    part + " of " + screen.scene + " at " + std::to_string(w) + "x" + std::to_string(h);
                EXPECT_GE(b.x0, 0) << where;
                EXPECT_GE(b.y0, 0) << where;
                EXPECT_LE(b.x1, w + 0.5f) << where;
                EXPECT_LE(b.y1, top + 0.5f) << where << " is under the banner";
            }
            for (const auto& [a, b] : screen.apart)
                EXPECT_FALSE(boxOf(rt.object(a)).overlaps(boxOf(rt.object(b))))
                    << a << " overlaps " << b << " at " << w << "x" << h;
        }
    }
}

TEST(HudLayout, AnUprightScreenIsCoveredByTheHintToTurnIt) {
    test::TestRuntime rt;
    rt.engine().addSystem(std::make_unique<app::PortraitHint>(rt.engine()));
    rt.loadScene(sceneText(), "_GamePlay");
    rt.engine().app().setScreenSize(1280, 720);
    rt.frames(2);
    EXPECT_FALSE(rt.engine().findPath("PortraitHint")->activeSelf());
    rt.engine().app().setScreenSize(1080, 2400);
    rt.frames(1);
    EXPECT_TRUE(rt.engine().findPath("PortraitHint")->activeSelf());
    const platform::UiLayers layers = platform::uiLayers(rt.engine());
    ASSERT_NE(layers.modal, nullptr);
    EXPECT_EQ(layers.modal->object().path(), "PortraitHint/Panel");
    // The pause button is not reachable under the hint.
    const platform::Vec2 pause =
        rt.object("Canvas/GamePlayUI/PauseButton").getComponent<platform::RectTransform>()->screenCenter();
    EXPECT_NE(platform::UiSystem::receiverAt(rt.engine(), pause), &rt.object("Canvas/GamePlayUI/PauseButton"));
    rt.engine().app().setScreenSize(2400, 1080);
    rt.frames(1);
    EXPECT_FALSE(rt.engine().findPath("PortraitHint")->activeSelf());
}

TEST(HudLayout, TheCompletionPanelShowsTheRatingAndTheHealthAndTimeItIsMadeOf) {
    test::TestRuntime rt;
    rt.loadScene(sceneText(), "_GamePlay");
    rt.frames(2);
    rt.component<platform::FillImage>("Canvas/GamePlayUI/HealthBar").setFillAmount(0.8f);
    rt.component<platform::FillImage>("Canvas/GamePlayUI/TimeBar").setFillAmount(0.5f);
    // As completion does it: the display hidden, the panel shown, then the rating set.
    rt.object("Canvas/GamePlayUI").setActive(false);
    rt.object("Canvas/MissionComplete").setActive(true);
    rt.component<platform::FillImage>("Canvas/MissionComplete/Star").setFillAmount(0.65f);
    rt.frames(1);
    auto text = [&](const char* path) { return rt.component<platform::TextLabel>(path).text; };
    EXPECT_EQ(text("Canvas/MissionComplete/Rating"), "RATING 65%");
    EXPECT_EQ(text("Canvas/MissionComplete/HealthPart/Readout"), "HEALTH 80%");
    EXPECT_EQ(text("Canvas/MissionComplete/TimePart/Readout"), "TIME 50%");
    EXPECT_FLOAT_EQ(rt.component<platform::FillImage>("Canvas/MissionComplete/HealthPart/Bar").fillAmount(), 0.8f);
    EXPECT_FLOAT_EQ(rt.component<platform::FillImage>("Canvas/MissionComplete/TimePart/Bar").fillAmount(), 0.5f);
    // The star fills from the left over an empty one, so a part-filled star reads as a score.
    EXPECT_EQ(rt.component<platform::FillImage>("Canvas/MissionComplete/Star").method(),
              platform::FillMethod::Horizontal);
}

TEST(HudLayout, TheProgressMarkerStopsAtTheFinishFlag) {
    test::TestRuntime rt;
    rt.prefs().setInt("currentlevel", 1);
    rt.loadScene(sceneText(), "_GamePlay");
    rt.frames(2);
    platform::SceneObject* car = rt.engine().findWithTag("Player");
    ASSERT_NE(car, nullptr);
    platform::SceneObject& marker = rt.object("Canvas/GamePlayUI/Progress/ProgressPointer");
    const float start = marker.transform().localPosition().x;
    const platform::Vec3 at = car->transform().position();
    // Far into the run-out, past the course's length.
    car->transform().setPosition(at + platform::Vec3(0, 0, 5000));
    rt.frames(1);
    EXPECT_NEAR(marker.transform().localPosition().x, start + 525, 1e-3);
    const auto flag = boxOf(rt.object("Canvas/GamePlayUI/Progress/FinishFlag"));
    const auto stop = boxOf(marker);
    EXPECT_LT((stop.x0 + stop.x1) / 2, flag.x1) << "the marker ends at the flag, not beyond the strip";
}
