// The game's screens on the screens a player may have, from 4:3 to 21:9 and a
// 2400 × 1080 phone: a canvas follows the screen's shape, and the advert's own buttons
// keep clear of its banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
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

}  // namespace

TEST(ScreenLayout, TheAdvertsCloseAndSkipButtonsKeepClearOfTheBanner) {
    auto corners = [](platform::Engine& engine, const char* path) {
        const auto c = engine.findPath(path)->getComponent<platform::RectTransform>()->screenCorners();
        return std::array<float, 4>{c[0].x, c[0].y, c[2].x, c[2].y};
    };
    auto overlap = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
        return a[0] < b[2] - 0.5f && b[0] < a[2] - 0.5f && a[1] < b[3] - 0.5f && b[1] < a[3] - 0.5f;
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
