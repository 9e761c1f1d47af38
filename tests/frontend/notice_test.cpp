// The notice that says why a press did nothing: what it shows and sounds, how long it
// stays, and that a frozen game does not keep it up.
#include "frontend/Notice.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/test_runtime.h"

namespace {

class NoticeTest : public ::testing::Test {
protected:
    // Declared before the runtime and so destroyed after it, because the sink may still append
    // while the runtime closes.
    std::vector<nlohmann::json> events;
    test::TestRuntime rt;

    NoticeTest() {
        rt.engine().trace().setSink([this](const nlohmann::json& e) { events.push_back(e); });
        // The refusal sound plays at the stored sound volume, so this is where the 1.0 checked
        // below comes from.
        rt.prefs().setFloat("sound", 1);
        rt.loadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Notice", "components": [{"type": "RectTransform"},
                {"type": "Notice", "plate": "Canvas/Notice/Plate", "text": "Canvas/Notice/Plate/Text"}],
             "children": [{"name": "Plate", "components": [{"type": "RectTransform"},
                    {"type": "FillImage", "color": [0, 0, 0, 0.8]}],
                 "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]}]}]}]}]})");
        // One frame lets the component start and hide its plate, which the scene leaves active.
        rt.frames(1);
    }
    Notice& notice() { return rt.component<Notice>("Canvas/Notice"); }
    bool up() { return rt.object("Canvas/Notice/Plate").activeSelf(); }
    float plateAlpha() { return rt.component<platform::FillImage>("Canvas/Notice/Plate").color.a; }
    float textAlpha() { return rt.component<platform::TextLabel>("Canvas/Notice/Plate/Text").color.a; }
    std::vector<nlohmann::json> traced(const std::string& event) {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["event"] == event) out.push_back(e);
        return out;
    }
};

// The waits add up: still at full strength 1.75 s after Show, about half at 2.1 s, gone by 2.45 s.
TEST_F(NoticeTest, ShowsItsTextWithTheRefusalSoundHoldsThenFadesAndGoes) {
    EXPECT_FALSE(up()) << "nothing shows before a refusal";
    notice().Show("NOT ENOUGH CASH: $12,000 MORE");
    EXPECT_TRUE(up());
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/Notice/Plate/Text").text, "NOT ENOUGH CASH: $12,000 MORE");
    ASSERT_EQ(traced("sound").size(), 1u);
    EXPECT_EQ(traced("sound")[0]["clip"], "refusal");
    EXPECT_EQ(traced("sound")[0]["volume"], 1.0);
    ASSERT_EQ(traced("notice").size(), 1u);
    EXPECT_EQ(traced("notice")[0]["text"], "NOT ENOUGH CASH: $12,000 MORE");
    rt.seconds(1.75);
    EXPECT_FLOAT_EQ(plateAlpha(), 0.8f);
    EXPECT_FLOAT_EQ(textAlpha(), 1);
    rt.seconds(0.35);  // half way through the fade
    // The fade scales the authored alpha, so the plate passes 0.4, half of its 0.8, while the text
    // passes 0.5. The margins allow for where the frames fall.
    EXPECT_NEAR(plateAlpha(), 0.4f, 0.05f);
    EXPECT_NEAR(textAlpha(), 0.5f, 0.06f);
    EXPECT_TRUE(up());
    rt.seconds(0.35);
    EXPECT_FALSE(up());
    EXPECT_FALSE(notice().showing());
}

// At 2.1 s the first notice is half faded. The second must go back to the authored 0.8 and not
// take the faded alpha as its new full strength.
TEST_F(NoticeTest, ASecondRefusalStartsAfreshAtFullStrengthWithItsOwnText) {
    notice().Show("FINISH LEVEL 6 FIRST");
    rt.seconds(2.1);
    notice().Show("FINISH LEVEL 7 FIRST");
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/Notice/Plate/Text").text, "FINISH LEVEL 7 FIRST");
    EXPECT_FLOAT_EQ(plateAlpha(), 0.8f);
    // 3.6 s after the first Show, when the first notice's own time would long be over; the plate
    // is up because the second restarted the count.
    rt.seconds(1.5);
    EXPECT_TRUE(up());
    EXPECT_FLOAT_EQ(textAlpha(), 1);
    EXPECT_EQ(traced("sound").size(), 2u);
}

// The notice has to count unscaled time: at time scale 0 the game's own clock stands still, and a
// notice timed by it would stay up.
TEST_F(NoticeTest, AFrozenGameDoesNotKeepItUp) {
    rt.engine().clock().setTimeScale(0);
    notice().Show(Notice::kLinkFailed);
    rt.seconds(2.5);
    EXPECT_FALSE(up());
}

}  // namespace
