// Every screen and panel of the game, on the screens a player may have from 4:3 to
// 21:9 and a 2400 × 1080 phone, with the advert's banner showing along the top: no two
// buttons take touches at the same place, nothing swallows part of a button, every
// text stays on its panel and on the screen and lies over no button but its own, and
// nothing of the display covers the car as a level starts. The advert's own buttons
// keep clear of its banner.
#include "tests/support/screen_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_network.h"
#include "platform/ads/ad_overlay_view.h"
#include "platform/content/scene_files.h"
#include "platform/core/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "state/keys.h"
#include "tests/support/test_runtime.h"

namespace {

using platform::ads::AdNetwork;
using platform::ads::AdPosition;

const std::pair<int, int> kSizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {2400, 1080}, {3440, 1440}};

std::string sceneText(const std::string& scene) {
    std::ifstream in(STUNT_CONTENT_DIR "/scenes/" + scene + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scene as the player reaches it, in a runtime with the window's ad layer.
class Screen {
public:
    explicit Screen(const std::string& scene, std::function<void(platform::PrefsStore&)> prefs = nullptr) {
        network().config().banner.loadSeconds = 0.05;
        network().config().interstitial.loadSeconds = 0.05;
        network().config().video.loadSeconds = 0.05;
        network().config().interstitialCloseAfterSeconds = -1;
        network().config().videoOutcome = platform::ads::VideoOutcome::Manual;
        rt_.prefs().setInt(state::kTutorial, 1);
        if (prefs) prefs(rt_.prefs());
        rt_.engine().addSystem(std::make_unique<platform::ads::AdOverlayView>(rt_.engine()));
        rt_.loadScene(sceneText(scene), scene);
        rt_.frames(3);
    }

    test::TestRuntime& rt() { return rt_; }
    platform::Engine& engine() { return rt_.engine(); }
    AdNetwork& network() { return rt_.engine().services().get<AdNetwork>(); }

    // What a tap on the button does, wherever the button lies.
    void click(const std::string& path) {
        for (const auto& binding : rt_.component<platform::UiButton>(path).onClick) binding.fire();
        rt_.frames(1);
    }
    void call(const char* type, const char* handler, const std::string& arg = "") {
        platform::Component* c = engine().findComponent(type);
        ASSERT_NE(c, nullptr) << type;
        if (arg.empty())
            ASSERT_TRUE(c->callHandler(handler)) << type << "." << handler;
        else
            ASSERT_TRUE(c->callHandler(handler, arg)) << type << "." << handler;
    }
    // Runs frames until `path` shows, at most `seconds` of them.
    void until(const std::string& path, double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (platform::SceneObject* o = engine().findPath(path); o && o->activeInHierarchy()) return;
            rt_.frames(1);
        }
        ADD_FAILURE() << path << " never showed";
    }
    void banner(AdPosition at) {
        banner_ = network().createBannerView("layout", platform::ads::AdSize::SmartBanner, at);
        banner_->loadAd(platform::ads::AdRequest::empty());
        until("AdLayer/Banner");
    }
    void interstitial() {
        interstitial_ = network().createInterstitial("layout");
        interstitial_->loadAd(platform::ads::AdRequest::empty());
        rt_.seconds(0.2);
        interstitial_->show();
        until("AdLayer/Interstitial/Close");
    }
    void skippableVideo() {
        network().initialize("layout", false);
        rt_.seconds(0.2);
        network().show("rewardedVideo", [](platform::ads::ShowResult) {});
        until("AdLayer/Video/Skip", network().config().videoSkippableAfterSeconds + 1);
    }

private:
    test::TestRuntime rt_;
    std::shared_ptr<platform::ads::BannerView> banner_;
    std::shared_ptr<platform::ads::InterstitialAd> interstitial_;
};

struct Case {
    const char* name;
    const char* scene;
    // A button the screen offers, so a screen hidden under something cannot pass.
    const char* button;
    std::function<void(Screen&)> open;
    std::function<void(platform::PrefsStore&)> prefs = nullptr;
};

void playing(platform::PrefsStore& prefs) { prefs.setInt(state::kCurrentLevel, 1); }

const Case kScreens[] = {
    {"menu", "_Menu", "Canvas/Main/PlayButton", [](Screen&) {}},
    {"settings", "_Menu", "Canvas/Settings/Card/BackButton", [](Screen& s) { s.click("Canvas/Main/SettingsButton"); }},
    {"quit dialog", "_Menu", "Canvas/QuitDialog/Card/NoButton", [](Screen& s) { s.click("Canvas/Main/QuitButton"); }},
    {"garage welcome", "_Store", "Canvas/StartingDialog/Go", [](Screen& s) { s.rt().seconds(2); }},
    {"garage", "_Store", "Canvas/StoreUI/Start",
     [](Screen& s) {
         s.rt().seconds(2);
         s.click("Canvas/StartingDialog/Go");
     }},
    // The ring glides the highest level open to the front; the cards then rest.
    {"level ring", "_LevelScreen", "Controls/PlayPanel", [](Screen& s) { s.rt().seconds(3); },
     [](platform::PrefsStore& p) { p.setInt(state::kUnlockedLevel, 4); }},
    {"paged selector", "_LevelPages", "Canvas/NextButton", [](Screen& s) { s.until("Canvas/NextButton"); }},
    {"level start", "_GamePlay", "Canvas/IgnitionButton", [](Screen&) {}, playing},
    {"driving", "_GamePlay", "Canvas/GamePlayUI/PauseButton", [](Screen& s) { s.call("GameManager", "StartEngine"); },
     playing},
    {"boost tutorial", "_GamePlay", "Canvas/CarControls/BoostButton",
     [](Screen& s) {
         s.engine().services().get<platform::PrefsStore>().setInt(state::kTutorial, 0);
         s.call("GameManager", "StartEngine");
         s.until("Canvas/NosTutorial");
     },
     playing},
    {"pause", "_GamePlay", "Canvas/Pause/Resume",
     [](Screen& s) {
         s.call("GameManager", "StartEngine");
         s.call("GameManager", "pause");
         s.until("Canvas/Pause");
     },
     playing},
    {"failure", "_GamePlay", "Canvas/MissionFail/Restart",
     [](Screen& s) {
         s.call("GameManager", "StartEngine");
         s.call("GameManager", "MissionFailedBecause", "TIME OVER");
         s.until("Canvas/MissionFail");
     },
     playing},
    {"completion", "_GamePlay", "Canvas/MissionComplete/Next",
     [](Screen& s) {
         s.call("GameManager", "StartEngine");
         s.call("GameManager", "MissionCompleted");
         s.until("Canvas/MissionComplete");
     },
     playing},
    {"interstitial", "_Menu", "AdLayer/Interstitial/Close", [](Screen& s) { s.interstitial(); }},
    {"video", "_Menu", "AdLayer/Video/Skip", [](Screen& s) { s.skippableVideo(); }},
};

}  // namespace

TEST(ScreenLayout, EveryScreenKeepsItsButtonsApartAndItsTextsOnItsPanels) {
    for (const Case& c : kScreens) {
        Screen screen(c.scene, c.prefs);
        screen.banner(AdPosition::Top);
        c.open(screen);
        for (auto [w, h] : kSizes) {
            screen.engine().app().setScreenSize(w, h);
            const platform::Vec2 middle = screen.rt().component<platform::RectTransform>(c.button).screenCenter();
            EXPECT_EQ(platform::UiSystem::receiverAt(screen.engine(), middle), &screen.rt().object(c.button))
                << c.name << ": a tap on " << c.button << " at " << w << "x" << h;
            for (const std::string& fault : test::layoutFaults(screen.engine()))
                ADD_FAILURE() << c.name << ": " << fault;
        }
    }
}

TEST(ScreenLayout, NothingOfTheDisplayCoversTheCarAsALevelStarts) {
    Screen screen("_GamePlay", playing);
    screen.banner(AdPosition::Top);
    platform::SceneObject* car = screen.engine().findWithTag("Player");
    ASSERT_NE(car, nullptr);
    // Before the ignition and just after it, when the driving controls come up.
    for (bool started : {false, true}) {
        if (started) {
            screen.call("GameManager", "StartEngine");
            screen.rt().frames(1);
        }
        for (auto [w, h] : kSizes) {
            screen.engine().app().setScreenSize(w, h);
            screen.rt().frames(1);  // the chase camera frames the car for this screen
            const test::ScreenBox at = test::projectedBounds(screen.engine(), *car);
            ASSERT_GT(at.x1 - at.x0, w / 20) << "the car is in sight at " << w << "x" << h;
            for (const std::string& over : test::uiOver(screen.engine(), at))
                ADD_FAILURE() << over << " covers the car " << (started ? "after" : "before") << " the ignition at "
                              << w << "x" << h;
        }
    }
}

TEST(ScreenLayout, TheAdvertsCloseAndSkipButtonsKeepClearOfTheBanner) {
    auto corners = [](platform::Engine& engine, const char* path) {
        const auto c = engine.findPath(path)->getComponent<platform::RectTransform>()->screenCorners();
        return test::ScreenBox{c[0].x, c[0].y, c[2].x, c[2].y};
    };
    auto overlap = [](const test::ScreenBox& a, const test::ScreenBox& b) {
        return a.x0 < b.x1 - 0.5f && b.x0 < a.x1 - 0.5f && a.y0 < b.y1 - 0.5f && b.y0 < a.y1 - 0.5f;
    };
    // Once the advert is closed or skipped the banner is what lies there, so a second
    // tap at the same place would open the advertiser.
    for (AdPosition at : {AdPosition::Top, AdPosition::Bottom}) {
        for (auto [control, open] :
             {std::pair<const char*, void (Screen::*)()>{"AdLayer/Interstitial/Close", &Screen::interstitial},
              {"AdLayer/Video/Skip", &Screen::skippableVideo}}) {
            Screen screen("_Menu");
            screen.banner(at);
            (screen.*open)();
            for (auto [w, h] : kSizes) {
                screen.engine().app().setScreenSize(w, h);
                EXPECT_FALSE(overlap(corners(screen.engine(), control), corners(screen.engine(), "AdLayer/Banner")))
                    << control << " over the banner along the " << (at == AdPosition::Top ? "top" : "bottom") << " at "
                    << w << "x" << h;
            }
        }
    }
}

TEST(ScreenLayout, AnExpandingCanvasKeepsTheWholeReferenceAreaOnTheScreen) {
    test::TestRuntime rt;
    rt.loadScene(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas", "referenceResolution": [1280, 720], "screenMatchMode": "expand"}]}]})");
    auto& canvas = rt.component<platform::Canvas>("Canvas");
    for (auto [w, h] : kSizes) {
        rt.engine().app().setScreenSize(w, h);
        const platform::Vec2 size = canvas.canvasSize();
        EXPECT_GE(size.x, 1280 - 1e-3f) << w << "x" << h;
        EXPECT_GE(size.y, 720 - 1e-3f) << w << "x" << h;
        // The extra room goes to one side only.
        EXPECT_NEAR(std::min(size.x / 1280, size.y / 720), 1, 1e-5f) << w << "x" << h;
    }
    // A way of scaling the canvas does not know is refused, naming those it knows.
    std::string error, text = R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas", "screenMatchMode": "stretch"}]}]})";
    const auto doc = platform::parseSceneText(text, "stretch.json", error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_FALSE(rt.runtime().sceneFiles().buildScene(rt.engine(), doc, "stretch.json", "stretch", error));
    EXPECT_NE(error.find("\"matchWidthOrHeight\" or \"expand\""), std::string::npos) << error;
}
