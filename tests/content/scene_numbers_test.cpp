// Whole numbers in scene files: a number beyond the 32-bit range is an error that names
// the file and the place, never the number its low bits would make.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/content/scene_files.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

// Puts whole numbers at and beyond the 32-bit limits into three places of a scene: a component
// field, a button's arg and an animation clip's layer. buildWith splices the digits unquoted into
// the JSON, parses and builds it in a runtime of its own, and returns the error, empty when the
// number is accepted. The test crosses the three places with six numbers.
struct Case {
    std::string number;
    bool accepted;
};

std::string buildWith(const std::string& where, const std::string& number) {
    test::TestRuntime rt;
    std::string text;
    if (where == "field")
        text = R"({"objects": [{"name": "A", "components": [{"type": "VehicleController", "carIndex": )" + number +
               "}]}]}";
    else if (where == "arg")
        text = R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "UiButton", "onClick": [
                   {"target": "A", "component": "Probe", "handler": "note", "arg": )" +
               number + "}]}]}]}";
    else
        text = R"({"objects": [{"name": "A", "components": [{"type": "AnimationPlayer", "clips": [
                   {"name": "arm", "layer": )" +
               number + R"(, "tracks": []}]}]}]})";
    std::string error;
    auto doc = platform::parseSceneText(text, "numbers.json", error);
    if (error.empty()) rt.runtime().sceneFiles().buildScene(rt.engine(), doc, "numbers.json", "numbers", error);
    return error;
}

TEST(SceneNumbers, WholeNumbersBeyondThirtyTwoBitsAreRefusedWithTheFileAndThePlace) {
    // Cut to 32 bits, the refused values would look harmless: 18446744073709551615 becomes -1, and
    // 2147483648 becomes -2147483648. The two accepted values are the exact ends of the range.
    const std::vector<Case> cases = {
        {"18446744073709551615", false}, {"2147483648", false}, {"-2147483649", false},
        {"9223372036854775807", false},  {"2147483647", true},  {"-2147483648", true},
    };
    for (const char* where : {"field", "arg", "layer"}) {
        for (const Case& c : cases) {
            const std::string error = buildWith(where, c.number);
            if (c.accepted) {
                EXPECT_EQ(error, "") << where << " " << c.number;
                continue;
            }
            EXPECT_NE(error.find("numbers.json"), std::string::npos) << where << " " << c.number << ": " << error;
            // Stops at the bracket because the index differs: the button with the arg is
            // components[1], the other two are components[0].
            EXPECT_NE(error.find("objects[0].components["), std::string::npos) << error;
            EXPECT_NE(error.find("whole number"), std::string::npos) << error;
        }
    }
}

}  // namespace
