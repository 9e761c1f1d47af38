// Every button of every screen the game ships clicks when pressed, as the player expects
// of anything that can be tapped.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/ui/controls.h"
#include "tests/support/test_runtime.h"

namespace {

std::string sceneText(const std::string& scene) {
    std::ifstream in(STUNT_CONTENT_DIR "/scenes/" + scene + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ButtonClicks, EveryButtonOfEveryScreenClicks) {
    for (const char* scene : {"_Menu", "_Store", "_LevelScreen", "_LevelPages", "_GamePlay"}) {
        SCOPED_TRACE(scene);
        int clicks = 0;
        test::TestRuntime rt;
        rt.engine().trace().setSink([&](const nlohmann::json& e) {
            if (e["event"] == "sound" && e["clip"] == "click") ++clicks;
        });
        rt.prefs().setInt("currentlevel", 1);
        rt.loadScene(sceneText(scene), scene);
        rt.seconds(0.3);
        // Every button of the scene, shown or not: each press is a tap of its own, so
        // what one press changes (a panel opened, a scene asked for) does not matter.
        std::vector<platform::UiButton*> buttons;
        for (const auto& root : rt.engine().activeScene().roots())
            for (platform::UiButton* b : root->getComponentsInChildren<platform::UiButton>(true))
                if (!b->onClick.empty()) buttons.push_back(b);
        EXPECT_GE(buttons.size(), 4u);
        for (platform::UiButton* button : buttons) {
            const int before = clicks;
            for (const auto& binding : button->onClick) binding.fire();
            EXPECT_EQ(clicks, before + 1) << button->object().path();
        }
    }
}

}  // namespace
