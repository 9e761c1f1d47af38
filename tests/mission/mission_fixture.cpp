/*
 * Builds a small gameplay scene as JSON text and loads it, so that mission tests run the real
 * components on a known layout of three cars and three levels. A test calls start first: it
 * records the trace, sets the preferences, loads the scene, notes which car the selector kept and
 * gives that car a scripted body. The accessors for the car, its body and its tracker all go by
 * that noted index, so they mean nothing before start. Components refer to each other by object
 * path, so renaming an object here means changing the paths that name it.
 */
#include "tests/mission/mission_fixture.h"

#include <fmt/format.h>

#include "platform/core/scene.h"

namespace test {

namespace {

// The car itself counts as one of the parts, since its root carries a DeformablePart too: parts =
// 3 gives the root plus Part0 and Part1, and parts = 1 gives no children. The name must stay "Car"
// followed by the index, because start reads the number back from it.
nlohmann::json carObject(int index, int parts) {
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < parts - 1; ++i)
        children.push_back({{"name", fmt::format("Part{}", i)},
                            {"components", {{{"type", "MeshFilter"}}, {{"type", "DeformablePart"}}}}});
    return {{"name", fmt::format("Car{}", index)},
            {"tag", "Player"},
            {"components",
             {{{"type", "VehicleController"}, {"carIndex", index}},
              {{"type", "RigidBody"}, {"mass", 1200}},
              {{"type", "BoxCollider"}, {"size", {2, 1, 4}}},
              {{"type", "MeshFilter"}},
              {{"type", "DeformablePart"}},
              {{"type", "carCrashManager"},
               {"vehicle", fmt::format("Cars/Car{}", index)},
               {"CrashDamage", 0.5},
               {"Bust", "Canvas/Bust"},
               {"HealthBar", "Canvas/GamePlayUI/HealthBar"},
               {"carImage", "Canvas/GamePlayUI/CarImage"}}}},
            {"children", children}};
}

// Gives each element a rectangle and a fill, whatever it stands for, so that bars and plain panels
// share one helper. The extra argument must be an array of component objects: with one pair of
// braces fewer, the JSON library reads it as a single object, and the loop would add the bare text
// "TextLabel" instead of a component.
nlohmann::json ui(const std::string& name, bool active = true, nlohmann::json extra = nlohmann::json::array()) {
    nlohmann::json components = {{{"type", "RectTransform"}}, {{"type", "FillImage"}}};
    for (auto& c : extra) components.push_back(c);
    return {{"name", name}, {"active", active}, {"components", components}};
}

// Lists that belong to levels hold the entry for level n at index n - 1, so level 1 gets Start1,
// Traps1, End1 and 90 seconds. A fourth level would need an entry in each of them.
std::string missionScene(int parts) {
    nlohmann::json cars = nlohmann::json::array();
    for (int i = 0; i < 3; ++i) cars.push_back(carObject(i, parts));
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"name", "Cars"}, {"children", cars}});
    objects.push_back({{"name", "Starts"},
                       {"children",
                        {{{"name", "Start1"}, {"position", {0, 0.5, 10}}},
                         {{"name", "Start2"}, {"position", {0, 0.5, -50}}, {"rotation", {0, 180, 0}}},
                         {{"name", "Start3"}, {"position", {5, 1, 50}}, {"rotation", {0, 90, 0}}}}}});
    // Level 1's course has three safe points along +z, the first at its start.
    objects.push_back({{"name", "Traps1"},
                       {"children",
                        {{{"name", "SafePoints"},
                          {"components",
                           {{{"type", "SafePoints"},
                             {"positions", {{0, 0.9, 10}, {0, 0.9, 60}, {0, 3.9, 110}}},
                             {"headings", {0, 0, 0}}}}}}}}});
    // Empty objects are enough here; they exist so that the paths given to the loader and to
    // CarRescue lead somewhere.
    objects.push_back({{"name", "Traps2"}});
    objects.push_back({{"name", "Traps3"}});
    objects.push_back({{"name", "End1"}});
    objects.push_back({{"name", "End2"}});
    objects.push_back({{"name", "End3"}});
    objects.push_back({{"name", "Direction"}, {"rotation", {0, 45, 0}}});
    objects.push_back({{"name", "MainCamera"}, {"components", {{{"type", "Camera"}, {"main", true}}}}});
    // Level 2 is given null as its ending point although End2 exists, so the loader also meets a
    // level without one.
    objects.push_back({{"name", "Loader"},
                       {"components",
                        {{{"type", "carselector"}, {"cars", {"Cars/Car0", "Cars/Car1", "Cars/Car2"}}},
                         {{"type", "newLevelLoader"},
                          {"positions", {"Starts/Start1", "Starts/Start2", "Starts/Start3"}},
                          {"traps", {"Traps1", "Traps2", "Traps3"}},
                          {"endingPoints", {"End1", nullptr, "End3"}}}}}});
    nlohmann::json hud = ui("GamePlayUI");
    hud["children"] = {ui("HealthBar"), ui("CarImage"), ui("TimeBar"), ui("TimeLabel", true, {{{"type", "TextLabel"}}}),
                       ui("ProgressPointer", true)};
    // Created inactive, like the other panels that a test expects to appear, so that seeing one
    // shown proves that the mission code activated it.
    nlohmann::json complete = ui("MissionComplete", false);
    complete["children"] = {ui("Star"), ui("Reward", true, {{{"type", "TextLabel"}}})};
    objects.push_back(
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}}}},
         {"children",
          {hud, complete, ui("Bust", false), ui("TimeOver", false), ui("MissionFail", false), ui("Pause", false),
           ui("ResetPrompt", false), ui("TooSlow", false), ui("GateWarning", false, {{{"type", "TextLabel"}}}),
           ui("FailReason", true, {{{"type", "TextLabel"}}}), ui("NosTutorial", false), ui("IgnitionButton"),
           ui("CarControls", false), ui("Controls")}}});
    // The manager, the countdown, the progress map and the rescue share one object, which is why
    // "tm" names "gm" itself. The Timer starts disabled and waits for StartEngine to enable it.
    objects.push_back(
        {{"name", "gm"},
         {"tag", "gm"},
         {"components",
          {{{"type", "GameManager"},
            {"IgnitionButton", "Canvas/IgnitionButton"},
            {"CarControls", "Canvas/CarControls"},
            {"MissionComplete", "Canvas/MissionComplete"},
            {"MissionFail", "Canvas/MissionFail"},
            {"Pause", "Canvas/Pause"},
            {"GamePlayUI", "Canvas/GamePlayUI"},
            {"controlsUI", "Canvas/Controls"},
            {"tm", "gm"},
            {"NosTutorial", "Canvas/NosTutorial"},
            {"cashText", "Canvas/MissionComplete/Reward"},
            {"starsImage", "Canvas/MissionComplete/Star"},
            {"FailReason", "Canvas/FailReason"}},
           {{"type", "Timer"},
            {"enabled", false},
            {"SceneTimes", {90, 120, 60}},
            {"mins", "Canvas/GamePlayUI/TimeLabel"},
            {"TimeOver", "Canvas/TimeOver"},
            {"Filler", "Canvas/GamePlayUI/TimeBar"}},
           {{"type", "map"}, {"Pointer", "Canvas/GamePlayUI/ProgressPointer"}, {"distances", {1000, 1000, 500}}},
           {{"type", "CarRescue"},
            {"courses", {"Traps1", "Traps2", "Traps3"}},
            {"ResetPrompt", "Canvas/ResetPrompt"}}}}});
    return nlohmann::json{{"objects", objects}}.dump();
}

}  // namespace

// The order matters: the sink comes first so that events of the load are recorded, and the
// preferences are set before the load because the scene's components choose the level and the car
// from them.
void MissionTest::start(int level, int partsPerCar) {
    rt.engine().trace().setSink([this](const nlohmann::json& e) { trace.push_back(e); });
    prefs().setInt("currentlevel", level);
    // A car chosen by the test before the call is kept.
    if (!prefs().hasKey("currentcar")) prefs().setInt("currentcar", 0);
    rt.loadScene(missionScene(partsPerCar), "_GamePlay");
    // The car the selector kept, which is car 0 when "currentcar" names none it may drive.
    carIndex = 0;
    if (carselector::instance && carselector::instance->playerCar)
        carIndex = std::stoi(carselector::instance->playerCar->name().substr(3));
    // Only possible after the load, when the car exists, and done before the first frame so that
    // the car is already on the scripted body when it runs.
    car().setBody(std::make_unique<platform::ScriptedBody>());
    rt.frames(1);
}

platform::VehicleController& MissionTest::car() {
    return rt.component<platform::VehicleController>(fmt::format("Cars/Car{}", carIndex));
}
// The cast is unchecked and holds because start installed a ScriptedBody; a test that sets another
// kind of body must not call this.
platform::ScriptedBody& MissionTest::body() { return *static_cast<platform::ScriptedBody*>(car().body()); }
carCrashManager& MissionTest::tracker() { return rt.component<carCrashManager>(fmt::format("Cars/Car{}", carIndex)); }

// Returns copies in the order recorded, so clearing the trace later does not affect them. An empty
// result matches each event of that name, and an event without a "result" field counts as having
// an empty one.
std::vector<nlohmann::json> MissionTest::events(const std::string& name, const std::string& result) const {
    std::vector<nlohmann::json> out;
    for (auto& e : trace)
        if (e["event"] == name && (result.empty() || e.value("result", "") == result)) out.push_back(e);
    return out;
}

}  // namespace test
