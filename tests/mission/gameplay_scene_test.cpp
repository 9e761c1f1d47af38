// The gameplay scene file is written from the course data; it must match what the
// builder makes now, and it must load.
#include "builder/gameplay_scene.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "builder/cars.h"
#include "mission/GameManager.h"
#include "mission/carselector.h"
#include "platform/content/scene_files.h"
#include "platform/core/scene.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicle/waypoints.h"
#include "state/keys.h"
#include "tests/support/test_runtime.h"

namespace {

// Checks the gameplay scene from course data to running game. The builder's output is compared
// with the committed scene file, and malformed course data and a malformed progress bar must be
// refused with a message naming the file and the place in it. The committed scene is then loaded
// with chosen prefs, to see that the chosen car and level are set up and that the car's corners
// stand on its road at the start. The helper here parses a file in one go; an unreadable file
// gives empty text, on which the parse throws, so the test fails instead of comparing nothing.
nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

TEST(GameplayScene, TheCommittedSceneIsWhatTheCourseDataBuilds) {
    std::string error;
    // The second argument is only the name that error messages carry; the course data itself is
    // already parsed.
    const auto built =
        builder::buildGameplayScene(readJson(STUNT_CONTENT_DIR "/courses/levels.json"), "levels.json", error);
    ASSERT_TRUE(error.empty()) << error;
    // Parsed documents are compared, so spacing and key order in the committed file make no
    // difference. EXPECT_TRUE keeps a mismatch from printing both scenes in full.
    EXPECT_TRUE(built == readJson(STUNT_CONTENT_DIR "/scenes/_GamePlay.json"))
        << "content/scenes/_GamePlay.json is stale: run build/stuntrun build-gameplay";
}

TEST(GameplayScene, BadCourseDataIsNamedByFileAndPlace) {
    // Each case pairs a course with the message it must give. Places count from 0: two curves of
    // 60 degrees add up to 120, and the blame falls on pieces[1], the curve that goes too far, not
    // on the first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"levels": []})", "c.json: levels: expected a list of levels"},
        {R"({"levels": [{"time": 60, "pieces": [["road", 10], ["loop", 3]]}]})",
         "c.json: levels[0].pieces[1]: expected a piece kind"},
        {R"({"levels": [{"time": 0, "pieces": [["finish"]]}]})",
         "c.json: levels[0].time: expected a time limit above 0"},
        {R"({"levels": [{"time": 60, "pieces": [["road", 10]]}]})",
         "c.json: levels[0].pieces: expected a \"finish\" piece"},
        {R"({"levels": [{"time": 60, "pieces": [["road", -5], ["finish"]]}]})",
         "c.json: levels[0].pieces[0]: a road needs a length above 0"},
        {R"({"levels": [{"time": 60, "pieces": [["road", 5], ["curve", 30, 0], ["finish"]]}]})",
         "c.json: levels[0].pieces[1]: a curve needs a radius of at least 15 m"},
        {R"({"levels": [{"time": 60, "pieces": [["curve", 0, 50], ["finish"]]}]})",
         "c.json: levels[0].pieces[0]: a curve needs an angle"},
        {R"({"levels": [{"time": 60, "pieces": [["curve", 60, 50], ["curve", 60, 50], ["finish"]]}]})",
         "c.json: levels[0].pieces[1]: the course would head 120 degrees off its line"},
        {R"({"levels": [{"time": 60, "pieces": [["road", 30], ["gap", 10], ["finish"]]}]})",
         "c.json: levels[0].pieces[1]: a gap needs the road at least 2.5 m up"},
        {R"({"levels": [{"time": 60, "pieces": [["slope", 3, 20], ["bridge", 30, 0], ["finish"]]}]})",
         "c.json: levels[0].pieces[1]: a bridge needs a width from 4 to 12 m"},
        {R"({"levels": [{"time": 60, "pieces": [["slope", 3, 0], ["finish"]]}]})",
         "c.json: levels[0].pieces[0]: a slope needs a length above 0"},
        {R"({"levels": [{"time": 60, "pieces": [["gate", 0], ["finish"]]}]})",
         "c.json: levels[0].pieces[0]: a gate needs a speed above 0"},
        {R"({"levels": [{"time": 60, "pieces": [["road", 10], ["finish"], ["road", 10]]}]})",
         "c.json: levels[0].pieces[2]: nothing may follow the finish"},
        {R"({"levels": [{"time": 60, "theme": "moon", "pieces": [["finish"]]}]})",
         "c.json: levels[0].theme: expected a theme"},
        {R"({"levels": [{"time": 60, "pieces": [["road", "far"], ["finish"]]}]})",
         "c.json: levels[0].pieces[0]: value 1 of \"road\" must be a number"},
    };
    for (auto& [text, message] : cases) {
        // Declared afresh for each case, so a message left by the case before can't satisfy this
        // one.
        std::string error;
        const auto built = builder::buildGameplayScene(nlohmann::json::parse(text), "c.json", error);
        EXPECT_TRUE(built.is_null()) << text;
        // A substring is enough: the message may say more, but the file, the place and the reason
        // must stand together in it.
        EXPECT_NE(error.find(message), std::string::npos) << "expected: " << message << "\n  got: " << error;
    }
}

TEST(GameplayScene, AProgressBarWithACourseLengthOfZeroIsRejectedByFileAndPlace) {
    test::TestRuntime rt;
    // One zero is enough to refuse a whole list, even beside a valid 500; the single-value field
    // is held to the same rule.
    for (const char* field : {R"("distances": [500, 0])", R"("distance": 0)"}) {
        std::string error;
        const std::string text =
            std::string(R"({"scene": "bar", "objects": [{"name": "gm", "components": [{"type": "map", )") + field +
            "}]}]}";
        // The text is sound JSON and must parse without error, so the refusal below comes from
        // building the scene.
        auto doc = platform::parseSceneText(text, "bar.json", error);
        ASSERT_TRUE(error.empty()) << error;
        auto scene = rt.runtime().sceneFiles().buildScene(rt.engine(), doc, "bar.json", "bar", error);
        EXPECT_FALSE(scene) << field;
        EXPECT_NE(error.find("bar.json: objects[0].components[0]"), std::string::npos) << error;
        EXPECT_NE(error.find("above 0"), std::string::npos) << error;
    }
}

TEST(GameplayScene, LoadsWithEightCarsAndALevelsWorthOfCourse) {
    // The prefs are set before the load, so they are in place when the scene's scripts start.
    test::TestRuntime rt;
    rt.prefs().setInt("currentlevel", 2);
    // Cars count from 0, so 7 is the last of the eight.
    rt.prefs().setInt("currentcar", 7);
    rt.prefs().setInt("skyline", 1);  // bought in the garage
    std::ifstream in(STUNT_CONTENT_DIR "/scenes/_GamePlay.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    rt.loadScene(text, "_GamePlay");
    rt.frames(2);
    // An assertion, because the lines below go through this pointer.
    ASSERT_NE(carselector::instance, nullptr);
    EXPECT_EQ(carselector::instance->_length, 8);
    EXPECT_EQ(carselector::instance->playerCar->name(), "skyline");
    // The selector still counts eight cars, but only the chosen one remains under its parent; the
    // levels are held to the same rule.
    EXPECT_EQ(rt.object("Cars").children().size(), 1u);
    EXPECT_EQ(rt.object("Levels").children().size(), 1u);
    EXPECT_NE(rt.engine().findByName("Level2"), nullptr);
    EXPECT_NE(rt.engine().findComponent<platform::WaypointContainer>(), nullptr);
    EXPECT_FALSE(rt.object("EndingPoints/End2").activeSelf());
    EXPECT_TRUE(rt.object("EndingPoints/End1").activeSelf());
    // The fields the scripts and traces name.
    for (const char* path : {"Canvas/MissionFail", "Canvas/MissionComplete", "Canvas/Pause", "Canvas/GamePlayUI",
                             "Canvas/NosTutorial", "Canvas/IgnitionButton", "Canvas/CarControls", "Canvas/TimeOver",
                             "Canvas/Bust", "Canvas/GamePlayUI/HealthBar"})
        EXPECT_NE(rt.engine().findPath(path), nullptr) << path;
    EXPECT_NE(rt.engine().findByName("Direction"), nullptr);
}

// The whole car stands on its road as a level starts, the longest car too: no corner
// of its body hangs over the road's first edge onto the ground.
TEST(GameplayScene, EveryLevelStartsWithTheWholeCarOnItsRoad) {
    // Ends as the index of the longest car; on a tie the earlier one stays.
    int longest = 0;
    for (int i = 0; i < state::kCarCount; ++i)
        if (builder::kCars[static_cast<std::size_t>(i)].length >
            builder::kCars[static_cast<std::size_t>(longest)].length)
            longest = i;
    std::ifstream in(STUNT_CONTENT_DIR "/scenes/_GamePlay.json");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The count comes from the course data, so a level added there is tested here too.
    const auto levels = readJson(STUNT_CONTENT_DIR "/courses/levels.json")["levels"].size();
    for (int level = 1; level <= static_cast<int>(levels); ++level) {
        // A new runtime for each level, so nothing carries over from the one before.
        test::TestRuntime rt;
        rt.prefs().setInt("currentlevel", level);
        rt.prefs().setInt("currentcar", longest);
        // The car's name is the key that marks it as owned, as with "skyline" above.
        rt.prefs().setInt(builder::carName(longest), 1);
        rt.loadScene(text, "_GamePlay");
        rt.frames(2);
        platform::SceneObject* car = rt.engine().findWithTag("Player");
        ASSERT_NE(car, nullptr);
        // Without this the test could pass with a shorter car and prove nothing about the longest.
        ASSERT_EQ(car->name(), builder::carName(longest));
        const platform::Vec3 half = car->getComponent<platform::BoxCollider>()->size / 2.0f;
        const std::string road = fmt::format("Levels/Level{}/Track/", level);
        for (float x : {-half.x, half.x})
            for (float z : {-half.z, half.z}) {
                // The corner goes through the car's transform, so a car that starts turned or
                // tilted is measured as it stands.
                const platform::Vec3 corner = car->transform().transformPoint({x, 0, z});
                // The ray starts 2 m above the corner and runs 5 m down, so it finds ground as far
                // as 3 m below the corner.
                const auto hit = rt.engine().system<platform::PhysicsSystem>()->raycast(
                    corner + platform::Vec3(0, 2, 0), {0, -1, 0}, 5, true);
                ASSERT_TRUE(hit) << "level " << level;
                // rfind from position 0 is a prefix test. The slash after the level number
                // matters: without it, "Level1" would also match "Level10".
                EXPECT_EQ(hit->object->path().rfind(road, 0), 0u)
                    << fmt::format("level {}: the corner {:.2f}, {:.2f} stands on ", level, x, z)
                    << hit->object->path();
            }
    }
}

}  // namespace
