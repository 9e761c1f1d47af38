// A link that cannot be opened says so: the opener reports whether the page opened, the
// trace carries it, and the menu's links and the garage's share button show the notice.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "frontend/Notice.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/ui/controls.h"
#include "tests/support/test_runtime.h"

namespace {

// A file that cannot be opened gives an empty string here, so the failure shows up later, when the
// scene is loaded from it.
std::string sceneText(const std::string& scene) {
    std::ifstream in(STUNT_CONTENT_DIR "/scenes/" + scene + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LinkOpener, SaysWhetherThePageOpenedAndTheTraceSaysItToo) {
    struct Case {
        const char* what;
        // Three states are needed, because an opener that answers false and no opener at all give
        // the same result but differ in whether anything was asked.
        std::optional<bool> opener;  // what the system's opener answers; none: no opener
        const char* url;
        bool opened;
        bool asked;  // the opener was asked
    };
    const Case cases[] = {
        {"opened", true, "https://example.com/rate", true, true},
        {"the system could not", false, "https://example.com/rate", false, true},
        {"a run with no opener", std::nullopt, "https://example.com/rate", false, false},
        {"a refused link", true, "file:///etc/passwd", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that seen holds the events of one openURL call. The
        // application is given this trace, so it is declared first and outlives it.
        platform::Trace trace;
        std::vector<nlohmann::json> seen;
        trace.setSink([&](const nlohmann::json& e) { seen.push_back(e); });
        platform::Application app(trace);
        bool asked = false;
        // The answer is copied into the lambda while asked is taken by reference, so the call can
        // be seen from outside.
        if (c.opener)
            app.setUrlOpener([&, answer = *c.opener](const std::string&) {
                asked = true;
                return answer;
            });
        EXPECT_EQ(app.openURL(c.url), c.opened);
        // For the refused link the opener would have answered true, so asked staying false shows
        // that the link is turned down before the opener is reached.
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0]["url"], c.url);
        // A refused link is traced with "refused" and without "opened"; the other cases have to
        // carry the result itself.
        if (seen[0].contains("refused")) {
            EXPECT_FALSE(seen[0].contains("opened"));
        } else {
            EXPECT_EQ(seen[0]["opened"], c.opened);
        }
    }
}

// Presses a button as its onClick bindings would.
void press(test::TestRuntime& rt, const std::string& path) {
    // Fires the bindings directly, with no touch or frame in between, so their effects can be
    // checked as soon as this returns.
    for (const auto& binding : rt.component<platform::UiButton>(path).onClick) binding.fire();
}

TEST(LinkNotice, EveryLinkOfTheMenuAndTheShareButtonSayWhenThePageDidNotOpen) {
    struct Case {
        const char* scene;
        const char* button;
        const char* notice;
    };
    const Case cases[] = {
        {"_Menu", "Canvas/Main/RateButton", "Canvas/Notice"},
        {"_Menu", "Canvas/Main/MoreButton", "Canvas/Notice"},
        {"_Menu", "Canvas/Main/PrivacyButton", "Canvas/Notice"},
        {"_Menu", "Canvas/Main/MoreGames/PromoA", "Canvas/Notice"},
        {"_Menu", "Canvas/Main/MoreGames/PromoB", "Canvas/Notice"},
        {"_Store", "Canvas/StoreUI/ShareReward", "Canvas/Notice"},
    };
    for (const Case& c : cases) {
        // The failing half sets no opener, which openURL answers with false. The half that opens
        // guards against a notice that shows whatever happens.
        for (bool opens : {false, true}) {
            SCOPED_TRACE(std::string(c.button) + (opens ? " opening" : " not opening"));
            test::TestRuntime rt;
            if (opens) rt.engine().app().setUrlOpener([](const std::string&) { return true; });
            rt.loadScene(sceneText(c.scene), c.scene);
            // Gives the scene time to start before the button is pressed.
            rt.seconds(0.3);
            press(rt, c.button);
            // Looked up after the press with no frame run, so the notice has to appear within the
            // click itself.
            const Notice& notice = rt.component<Notice>(c.notice);
            EXPECT_EQ(notice.showing(), !opens);
            if (!opens) {
                EXPECT_EQ(notice.message(), "COULDN'T OPEN THE PAGE");
            }
        }
    }
}

}  // namespace
