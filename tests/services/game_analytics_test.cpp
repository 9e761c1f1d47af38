// The analytics wrapper: one instance a run, and the event each game moment sends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/analytics/analytics_service.h"
#include "platform/core/engine.h"
#include "services/GameAnalytics.h"
#include "tests/support/test_runtime.h"

namespace {

using nlohmann::json;
using platform::analytics::AnalyticsService;

// Each test gets its own runtime, and the checks read the event list held by that runtime's
// analytics service. GameAnalytics::instance is static, so the tests reach the wrapper through it
// after a scene has been loaded and a frame has run.
class GameAnalyticsTest : public ::testing::Test {
protected:
    test::TestRuntime rt;
    // This refers to a service inside rt's engine, so rt has to stay declared above it: members
    // are initialised in declaration order.
    AnalyticsService& service = rt.engine().services().get<AnalyticsService>();

    // Keeps the order of sending, so comparing the whole list also catches a missing, extra or
    // repeated event.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : service.events()) out.push_back(e.name);
        return out;
    }
    void sceneWithAnalytics(const std::string& name) {
        rt.loadScene(R"({"objects": [{"name": "Analytics", "components": [{"type": "GameAnalytics"}]}]})", name);
    }
};

// The second scene brings its own GameAnalytics. The pointer must still be the first one, the
// lookup by name must find the first one's object, and the version event must not be sent again.
TEST_F(GameAnalyticsTest, VersionEventIsSentOncePerRunAndALaterCopyRemovesItself) {
    sceneWithAnalytics("_Menu");
    rt.frames(1);
    GameAnalytics* first = GameAnalytics::instance;
    ASSERT_NE(first, nullptr);
    sceneWithAnalytics("_Store");
    rt.frames(2);
    EXPECT_EQ(GameAnalytics::instance, first);
    EXPECT_EQ(rt.engine().findByName("Analytics"), &first->object());
    EXPECT_EQ(names(), std::vector<std::string>{"3.0.07"});
}

// Once per run holds as long as the instance lives. After its object is destroyed and a frame has
// passed, instance reads null, and the next scene's copy sends the version event a second time.
TEST_F(GameAnalyticsTest, GoneInstanceLetsALaterSceneMakeANewOne) {
    sceneWithAnalytics("_Menu");
    rt.frames(1);
    rt.engine().destroy(GameAnalytics::instance->object());
    rt.frames(1);
    EXPECT_EQ(GameAnalytics::instance, nullptr);
    sceneWithAnalytics("_Store");
    rt.frames(1);
    EXPECT_NE(GameAnalytics::instance, nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"3.0.07", "3.0.07"}));
}

// One wrapper call with the event it must produce. The params are compared as a whole JSON value,
// so an extra key fails as well as a missing one.
struct EventCase {
    const char* label;
    std::function<void(GameAnalytics&)> call;
    std::string name;
    json params;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.label; }

class GameAnalyticsEvent : public GameAnalyticsTest, public ::testing::WithParamInterface<EventCase> {};

// Loading the scene already sends the version event at index 0, so the call under test must bring
// the count to 2 and its event sits at index 1. The size is asserted first to keep that index
// valid.
TEST_P(GameAnalyticsEvent, SendsExactlyOneEvent) {
    sceneWithAnalytics("_Menu");
    rt.frames(1);
    GetParam().call(*GameAnalytics::instance);
    ASSERT_EQ(service.events().size(), 2u);
    EXPECT_EQ(service.events()[1].name, GetParam().name);
    EXPECT_EQ(service.events()[1].params, GetParam().params);
}

// Item and mode names are appended to the version text: "Skyline" gives "3.0.07Skyline", and an
// empty item leaves plain "3.0.07". Level and step numbers travel unchanged in the params instead.
// The labels become test name suffixes, so they must be unique and use characters GoogleTest
// accepts.
INSTANTIATE_TEST_SUITE_P(
    Operations, GameAnalyticsEvent,
    ::testing::Values(
        EventCase{"Play", [](GameAnalytics& g) { g.PlayGameEvent(); }, "3.0.07Play", json::object()},
        EventCase{"Car", [](GameAnalytics& g) { g.SelectedItemEvent("Skyline"); }, "3.0.07Skyline", json::object()},
        EventCase{"EmptyItem", [](GameAnalytics& g) { g.SelectedItemEvent(""); }, "3.0.07", json::object()},
        EventCase{"Mode", [](GameAnalytics& g) { g.ModeSelectionEvent("Tilt"); }, "3.0.07Tilt", json::object()},
        EventCase{"LevelStart", [](GameAnalytics& g) { g.LevelStartEvent(3); }, "level_start", {{"level_index", 3}}},
        EventCase{
            "LevelComplete", [](GameAnalytics& g) { g.LevelCompleteEvent(7); }, "level_complete", {{"level_index", 7}}},
        EventCase{"LevelFail", [](GameAnalytics& g) { g.LevelFailedEvent(12); }, "level_fail", {{"level_index", 12}}},
        EventCase{"TutorialStart", [](GameAnalytics& g) { g.TutorialStartEvent(); }, "tutorial_start", json::object()},
        EventCase{"TutorialSkip", [](GameAnalytics& g) { g.TutorialSkipEvent(); }, "tutorial_skip", json::object()},
        EventCase{"TutorialComplete", [](GameAnalytics& g) { g.TutorialCompleteEvent(); }, "tutorial_complete",
                  json::object()},
        EventCase{
            "TutorialStep", [](GameAnalytics& g) { g.TutorialStepsEvent(1); }, "tutorial_step", {{"step_index", 1}}}),
    [](const auto& c) { return std::string(c.param.label); });

TEST(AnalyticsServiceFile, EachEventIsOneJsonLineInThePreferenceFolderAndOnTheTrace) {
    auto dir = std::filesystem::temp_directory_path() / ("stunt_analytics_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::vector<json> trace;
    {
        app::RuntimeOptions options;
        options.prefsDir = dir;
        // The sink writes to trace by reference, so trace is declared outside the block and
        // outlives the runtime. Other kinds of event are dropped here to keep the count below
        // exact.
        options.traceSink = [&](const json& e) {
            if (e["event"] == "analytics") trace.push_back(e);
        };
        app::Runtime runtime(options);
        auto& service = runtime.engine().services().get<AnalyticsService>();
        service.customEvent("3.0.07Play");
        service.levelFail(12);
    }
    // The runtime has been destroyed by now, so the file is read after its writer is gone.
    std::ifstream in(dir / platform::analytics::kLogFileName);
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "3.0.07Play");
    EXPECT_EQ(lines[1]["name"], "level_fail");
    EXPECT_EQ(lines[1]["params"], (json{{"level_index", 12}}));
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1]["name"], "level_fail");
    // The trace carries level_index at the top level of the event, while the log file nests it
    // under params.
    EXPECT_EQ(trace[1]["level_index"], 12);
    std::filesystem::remove_all(dir);
}

}  // namespace
