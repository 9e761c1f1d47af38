// Scene files: what a good file builds, and the message each broken file gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/content/scene_files.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "tests/support/prefs_dir.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

// Turns JSON text into scenes and compares either the built objects or the error string with what
// is expected. In-memory cases pass through build, which parses first and goes on to buildScene if
// parsing left no error; failure is a null scene plus a filled error. The tests that need a real
// path write into a temporary folder and drive SceneFiles::open, whose build object is stepped
// until it finishes or reports an error and is then taken. checkSceneText is the third route and
// returns the error itself, empty for a good file. Each test makes its own TestRuntime, so no
// scene or stored setting carries over between cases.
std::unique_ptr<platform::Scene> build(test::TestRuntime& rt, const std::string& text, std::string& error) {
    auto doc = platform::parseSceneText(text, "broken.json", error);
    // The error text decides, not the document, so callers hand in a fresh string. Returning here
    // keeps a half-parsed document away from buildScene, which could otherwise replace the
    // parser's message with one of its own.
    if (!error.empty()) return nullptr;
    // The last "broken" is the scene's own name, which a "scene" key in the text has to match: the
    // table's "_Menu" row is refused for it, while the row that says "broken" gets past that check
    // and fails on the absent objects.
    return rt.runtime().sceneFiles().buildScene(rt.engine(), doc, "broken.json", "broken", error);
}

TEST(SceneFiles, AGoodFileBuildsObjectsComponentsReferencesAndTemplates) {
    test::TestRuntime rt;
    // Health takes its FillImage from the template unchanged. Time lists FillImage again, and its
    // own fillAmount must win over the template's 0.5. The button in Go refers to gm by path from
    // another branch of the tree, so this one file also covers references between roots.
    rt.loadScene(R"({
      "scene": "test",
      "templates": {
        "Bar": {"name": "Bar", "components": [{"type": "FillImage", "color": [0, 1, 0], "fillAmount": 0.5}]}
      },
      "objects": [
        {"name": "gm", "tag": "gm", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Probe", "label": "controller"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"template": "Bar", "name": "Health"},
          {"template": "Bar", "name": "Time", "components": [{"type": "FillImage", "fillAmount": 2}]},
          {"name": "Go", "active": false, "components": [
            {"type": "FillImage"},
            {"type": "UiButton", "onClick": [{"target": "gm", "component": "Probe", "handler": "note", "arg": "go"}]}
          ]}
        ]}
      ]
    })");
    auto& gm = rt.object("gm");
    EXPECT_EQ(gm.tag(), "gm");
    EXPECT_FLOAT_EQ(gm.transform().position().y, 2);
    EXPECT_NEAR(gm.transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(rt.component<test::Probe>("gm").label, "controller");
    EXPECT_FLOAT_EQ(rt.component<platform::FillImage>("Canvas/Health").fillAmount(), 0.5f);
    // The template gives three channels; the fourth, alpha, has to come out as 1 when the file
    // leaves it out.
    EXPECT_EQ(rt.component<platform::FillImage>("Canvas/Health").color, (platform::Color{0, 1, 0, 1}));
    // A scene value beyond the bar is kept within [0, 1].
    EXPECT_FLOAT_EQ(rt.component<platform::FillImage>("Canvas/Time").fillAmount(), 1.0f);
    // An inactive object is still built, can be found by path and has its references resolved, as
    // the button checks below rely on.
    EXPECT_FALSE(rt.object("Canvas/Go").activeSelf());
    auto& button = rt.component<platform::UiButton>("Canvas/Go");
    // This has to be an ASSERT: with an empty list the next line would index past its end.
    ASSERT_EQ(button.onClick.size(), 1u);
    // Compares addresses, so the reference must lead to the very object in the scene and not to a
    // copy or a namesake.
    EXPECT_EQ(button.onClick[0].target.get(), &gm);
}

// One row of the table below. The members point to string literals, which live as long as the
// program, so gtest may copy rows freely; text put together at run time would need a std::string
// here.
struct BrokenFile {
    const char* what;
    const char* text;
    const char* message;  // a part of the error, naming the place and what was expected
};

// Holds no state of its own. Every row becomes a separate test, and since no name generator is
// given gtest numbers them, which is why the checks print `what` to tell which row failed.
class BrokenSceneFile : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenSceneFile, LoadsNothingAndSaysWhereAndWhatWasExpected) {
    test::TestRuntime rt;
    std::string error;
    auto scene = build(rt, GetParam().text, error);
    EXPECT_FALSE(scene) << GetParam().what;
    EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
    // A substring match lets a row quote just the part that matters, such as the handler's name,
    // so rewording the rest of a message does not break it. The file name is checked separately
    // above because most rows leave it out.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << GetParam().what << "\n  got: " << error;
    // The message goes into logs and the trace: bad bytes are quoted, never passed on.
    EXPECT_TRUE(platform::isUtf8(error)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenSceneFile,
    ::testing::Values(
        BrokenFile{"torn JSON", "{\"objects\": [\n  {\"name\": \"A\",\n", "line 3, column 1: not valid JSON"},
        BrokenFile{"a number beyond range", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
                   "broken.json: not valid JSON: number overflow"},
        BrokenFile{"a byte that is not UTF-8", "{\"objects\": [{\"name\": \"caf\xe9\"}]}",
                   "line 1, column 28: not valid JSON"},
        BrokenFile{"a particle rate that would never end a frame",
                   R"({"objects": [{"name": "A", "components": [{"type": "ParticleEmitter", "rate": 2e9}]}]})",
                   "objects[0].components[0]: expected a rate from 0 to 10000 particles a second"},
        BrokenFile{"a key button that no key presses",
                   R"({"objects": [{"name": "A", "components": [{"type": "KeyButton", "hold": true}]}]})",
                   "objects[0].components[0]: expected \"default\": true or at least one key"},
        BrokenFile{"an autopilot lane far off the course",
                   R"({"objects": [{"name": "A", "components": [{"type": "Autopilot", "laneOffset": 3e30}]}]})",
                   "objects[0].components[0]: expected a laneOffset from -50 to 50 metres"},
        BrokenFile{"a buildWhen that names no stored integer",
                   R"({"objects": [{"name": "A", "buildWhen": {"int": 3, "is": 1}}]})",
                   "objects[0].buildWhen: expected {\"int\": KEY, \"is\": WHOLE NUMBER}"},
        BrokenFile{"a template among its own children",
                   R"({"templates": {"T": {"name": "T", "children": [{"template": "T", "name": "x"}]}},
                       "objects": [{"template": "T", "name": "A"}]})",
                   "objects[0].children[0].template: expected a template that does not contain itself (\"T\""},
        BrokenFile{"two templates inside each other",
                   R"({"templates": {"T": {"name": "T", "children": [{"template": "U"}]},
                                     "U": {"name": "U", "children": [{"template": "T"}]}},
                       "objects": [{"template": "T", "name": "A"}]})",
                   "objects[0].children[0].children[0].template: expected a template that does not contain itself"},
        BrokenFile{"no objects", R"({"scene": "broken"})", "objects: expected a list of objects"},
        BrokenFile{"another scene's name", R"({"scene": "_Menu", "objects": []})",
                   "scene: expected the scene's own name"},
        BrokenFile{"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Rocket"}]}]})",
                   "objects[0].components[0].type: expected a known component type (there is no \"Rocket\")"},
        BrokenFile{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "lable": "x"}]}]})",
                   "objects[0].components[0].lable: expected a field of Probe (it has no \"lable\")"},
        BrokenFile{"wrong kind of value",
                   R"({"objects": [{"name": "A", "components": [{"type": "FillImage", "fillAmount": "full"}]}]})",
                   "objects[0].components[0].fillAmount: expected a finite number"},
        BrokenFile{"a colour out of range",
                   R"({"objects": [{"name": "A", "components": [{"type": "FillImage", "color": [2, 0, 0]}]}]})",
                   "objects[0].components[0].color: expected colour channels within [0, 1]"},
        BrokenFile{"missing reference target",
                   R"({"objects": [{"name": "A", "components": [{"type": "UiButton", "onClick": [
                        {"target": "Nowhere", "component": "Probe", "handler": "ping"}]}]}]})",
                   "objects[0].components[0].onClick[0]: expected an object path, but there is no object \"Nowhere\""},
        BrokenFile{"reference to an object without the component",
                   R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "UiButton", "onClick": [
                        {"target": "A", "component": "Probe", "handler": "ping"}]}]}]})",
                   "expected an object that carries Probe, but \"A\" is not one"},
        BrokenFile{"handler the class lacks",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "UiButton", "onClick": [
                        {"target": "A", "component": "Probe", "handler": "explode"}]}]}]})",
                   "a handler \"explode\""},
        BrokenFile{"unknown template", R"({"objects": [{"template": "Car", "name": "A"}]})",
                   "objects[0].template: expected the name of a template (there is no \"Car\")"},
        BrokenFile{"object without a name", R"({"objects": [{"tag": "Player"}]})",
                   "objects[0].name: expected a non-empty name"},
        BrokenFile{"a typo in an object key", R"({"objects": [{"name": "A", "chidlren": []}]})",
                   "objects[0].chidlren: expected one of name"},
        BrokenFile{"a NaN-like position", R"({"objects": [{"name": "A", "position": [0, "NaN", 0]}]})",
                   "objects[0].position: expected [x, y, z] of finite numbers"},
        BrokenFile{"a negative collider size",
                   R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": [1, -2, 1]}]}]})",
                   "objects[0].components[0]: expected a size that is not negative"},
        BrokenFile{"a negative mass",
                   R"({"objects": [{"name": "A", "components": [{"type": "RigidBody", "mass": -5}]}]})",
                   "expected a mass that is not negative"},
        BrokenFile{
            "error deep in the tree",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C", "active": "yes"}]}]}]})",
            "objects[0].children[0].children[0].active: expected true or false"}));

TEST(SceneFiles, DeepNestingAndFannedOutTemplatesAreBoundedWithAClearMessage) {
    // 100 objects each inside the last: within what JSON may nest, past what objects may.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += R"({"name": "n", "children": [)";
    // Closes the children list and then the object, once per level opened above. The brackets must
    // balance, or the parser would refuse the text before the nesting limit is reached.
    for (int i = 0; i < 100; ++i) deep += "]}";
    deep = R"({"objects": [)" + deep + "]}";
    // Six levels of ten: a million objects from a few lines.
    nlohmann::json fan = {{"objects", {{{"template", "L0"}}}}};
    // L0 to L5 each hold ten children of the next level, so the full tree would have 1 + 10 + 100
    // + ... + 1,000,000 = 1,111,111 objects. It is just seven levels deep, so the count limit is
    // what stops it and not the depth limit of 64.
    for (int level = 0; level < 6; ++level) {
        nlohmann::json body = {{"name", "L" + std::to_string(level)}, {"children", nlohmann::json::array()}};
        // The children give no name and take the template's, so ten siblings share one name. That
        // must not be an error, or it would hide the one this case is after.
        for (int i = 0; i < 10; ++i) body["children"].push_back({{"template", "L" + std::to_string(level + 1)}});
        fan["templates"]["L" + std::to_string(level)] = body;
    }
    // L6 has no children and ends the chain; without it L5 would name an unknown template.
    fan["templates"]["L6"] = {{"name", "leaf"}};
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"deep nesting", deep, ".children: expected objects nested at most 64 deep"},
        {"fanned-out templates", fan.dump(), "expected at most 100000 objects in one file"},
    };
    for (const auto& c : cases) {
        test::TestRuntime rt;
        std::string error;
        EXPECT_FALSE(build(rt, c.text, error)) << c.what;
        // The place in a deep error can repeat ".children[0]" for dozens of levels, so the failure
        // output is cut to 300 characters.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error.substr(0, 300);
    }
}

// A pile of copies of a trap's beam (a collider on a kinematic body) in one place; with
// `leftOut`, inside an object whose `buildWhen` does not hold. A button before the pile
// names an object after it.
std::string pileOfBeams(int beams, bool leftOut) {
    nlohmann::json pile = nlohmann::json::array();
    // All beams share one name and one position, so an error can tell them apart only by index.
    for (int i = 0; i < beams; ++i) pile.push_back({{"template", "Beam"}, {"name", "B"}, {"position", {0, 1, 0}}});
    // The body comes first and the collider second, which is why the expected places end in
    // components[1].
    nlohmann::json beam = {
        {"name", "Beam"},
        {"components",
         {{{"type", "RigidBody"}, {"isKinematic", true}}, {{"type", "BoxCollider"}, {"size", {8.4, 0.5, 0.5}}}}}};
    // The button is objects[0], so beam number n of an unwrapped pile is objects[n], and the
    // 4097th is objects[4097]. Its target "Last" comes after the whole pile, so references can be
    // resolved only once the later objects exist.
    nlohmann::json objects = {
        {{"name", "Button"},
         {"components",
          {{{"type", "UiButton"},
            {"onClick", {{{"target", "Last"}, {"component", "Probe"}, {"handler", "note"}, {"arg", "x"}}}}}}}}};
    // The wrapper becomes objects[1] and the beams its children, counted from 0, so the 4097th is
    // children[4096]. "Last" stays outside the wrapper, and the button's target exists even when
    // the pile is not built.
    if (leftOut)
        objects.push_back(
            {{"name", "Level9"}, {"buildWhen", {{"int", "currentlevel"}, {"is", 9}}}, {"children", pile}});
    else
        objects.insert(objects.end(), pile.begin(), pile.end());
    // The button's reference asks for a Probe on its target, so without this component the build
    // would fail for a reason other than the collider count.
    objects.push_back({{"name", "Last"}, {"components", {{{"type", "Probe"}}}}});
    return nlohmann::json{{"templates", {{"Beam", beam}}}, {"objects", objects}}.dump();
}

TEST(SceneFiles, AFileWithMoreCollidersThanThePhysicsStepsIsRefusedNamingTheFileAtEveryWayIn) {
    const auto folder = test::tempFolder("stuntrun-pile");
    std::filesystem::create_directories(folder);
    // The full path, since the expected message starts with it. The load is given just the folder
    // and "pile", so comparing whole messages also checks that it arrives at the same path.
    const std::string file = (folder / "pile.json").string();
    // The game's load, a tool's whole build, and the check of a file, which builds what
    // `buildWhen` leaves out as well.
    enum Way { kLoad, kBuild, kCheck };
    const struct {
        const char* what;
        int beams;
        bool leftOut;
        bool refused[3];
        const char* where;  // the collider over the limit
    } cases[] = {
        {"as many beams as the limit", 4096, false, {false, false, false}, ""},
        {"one beam more", 4097, false, {true, true, true}, "objects[4097].components[1]"},
        {"one more in a level not built", 4097, true, {false, false, true}, "objects[1].children[4096].components[1]"},
    };
    for (const auto& c : cases) {
        const std::string text = pileOfBeams(c.beams, c.leftOut);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is opened for reading. Opening it also empties the file left by the previous case.
        std::ofstream(file) << text;
        for (Way way : {kLoad, kBuild, kCheck}) {
            test::TestRuntime rt;
            platform::SceneFiles files(folder, rt.runtime().registry());
            std::string error;
            bool built = false;
            if (way == kLoad) {
                auto build = files.open(rt.engine(), "pile", false);
                // The error is tested before stepping, so a build that failed on opening is not
                // stepped, and one that fails midway ends the loop instead of spinning. step
                // returns true once nothing is left to do.
                while (build->error().empty() && !build->step(1000)) {
                }
                error = build->error();
                // After an error take() is expected to give null, so a refused load must not hand
                // over the part built before the limit was hit.
                built = build->take() != nullptr;
            } else if (way == kBuild) {
                auto doc = platform::parseSceneText(text, file, error);
                built = files.buildScene(rt.engine(), doc, file, "pile", error) != nullptr;
            } else {
                error = platform::checkSceneText(text, file, rt.runtime().registry());
                // A check produces no scene, so an empty error stands for success.
                built = error.empty();
            }
            const std::string what = std::string(c.what) + ", way in " + std::to_string(way);
            EXPECT_EQ(built, !c.refused[way]) << what << ": " << error;
            if (!c.refused[way]) continue;
            // The whole message is compared here, unlike in the table of broken files, so the
            // three ways in must word it alike.
            const std::string message =
                file + ": " + c.where + ": expected at most 4096 colliders in one file, templates built";
            EXPECT_EQ(error, message) << what;
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(SceneFiles, ABigRootIsBuiltOverSeveralFramesWithinTheSlice) {
    const auto folder = test::tempFolder("stuntrun-big-root");
    std::filesystem::create_directories(folder);
    // A single root with 400 children: if the work were divided by root objects, it would all fall
    // into one step.
    nlohmann::json root = {{"name", "Root"}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < 400; ++i) root["children"].push_back({{"name", "C" + std::to_string(i)}});
    std::ofstream(folder / "one_root.json") << nlohmann::json{{"objects", {root}}}.dump();
    test::TestRuntime rt;
    platform::SceneFiles files(folder, rt.runtime().registry());
    auto build = files.open(rt.engine(), "one_root", false);
    // Counts the calls that left work over. By division, 401 objects at 40 a call take 11 calls,
    // 10 of them unfinished, so the bound of 9 leaves one to spare.
    int steps = 0;
    while (build->error().empty() && !build->step(40)) ++steps;
    ASSERT_TRUE(build->error().empty()) << build->error();
    EXPECT_GE(steps, 9);  // 401 objects at 40 a step
    auto scene = build->take();
    ASSERT_TRUE(scene);
    // The last child being there shows that the final slice ran. It also proves that Root exists,
    // which the next line dereferences.
    ASSERT_NE(scene->findPath("Root/C399"), nullptr);
    EXPECT_EQ(scene->findPath("Root")->children().front()->name(), "C0");  // children keep their order
    std::filesystem::remove_all(folder);
}

TEST(SceneFiles, ABrokenFileOnDiskLeavesTheCurrentSceneInPlaceAndLogsTheError) {
    test::TestRuntime rt;
    std::vector<nlohmann::json> events;
    // The sink is in place before the failing load, because the log event is the evidence that the
    // failure was reported.
    rt.engine().trace().setSink([&](const nlohmann::json& e) { events.push_back(e); });
    rt.loadScene(R"({"objects": [{"name": "Still"}]})", "current");
    rt.engine().scenes().load("no_such_scene");
    // Runs a frame before checking, so a requested scene change has had its chance to take effect.
    rt.frames(1);
    EXPECT_EQ(rt.engine().activeScene().name(), "current");
    EXPECT_NE(rt.engine().findByName("Still"), nullptr);
    // The loop below takes events by non-const reference, so a key an event lacks reads as null
    // and simply does not match. The && order keeps get<std::string>() to error logs.
    bool logged = false;
    for (auto& e : events)
        logged |= e["event"] == "log" && e["level"] == "error" &&
                  e["message"].get<std::string>().find("no_such_scene.json") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace

namespace {

// What a fuzz target calls: every input gives an answer, never a crash or a throw.
TEST(SceneFiles, CheckingSceneTextNeedsNoGameAndAnswersForAnyInput) {
    // The runtime is here for its registry of component types; no engine or scene is passed to the
    // check.
    test::TestRuntime rt;
    const auto& registry = rt.runtime().registry();
    EXPECT_EQ(platform::checkSceneText(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})", "a.json",
                                       registry),
              "");
    // The inputs fail at different stages: empty, cut-off, overflowing and non-UTF-8 text in the
    // parser, a list where an object belongs by its shape, and a rate of -1 by the component's own
    // range.
    for (const char* text :
         {"", "{", "[]", "{\"objects\": 1e999}", "{\"objects\": [{\"name\": \"\xff\"}]}",
          R"({"objects": [{"name": "A", "components": [{"type": "ParticleEmitter", "rate": -1}]}]})"})
        EXPECT_NE(platform::checkSceneText(text, "bad.json", registry), "") << text;
}

}  // namespace
