/*
 * Builds a driving scene from JSON text through the runtime's scene reader and checks that
 * component fields are filled from their JSON names. One test loads the valid scene and reads
 * values back from the objects; the other swaps a single value in the same text and expects the
 * build to fail with a message that names the file and the field. Both go through `build`, and
 * object references in the text are paths of names from the scene's root, such as "Cars/Car".
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "platform/core/scene.h"
#include "platform/deform/deformable_part.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/input_feeder.h"
#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/waypoints.h"

using namespace platform;

namespace {

// The driving package as a scene file writes it: a car with a dented part, a HUD with
// the feeder and its controls, a camera and a route.
const char* kScene = R"({
  "scene": "Drive",
  "objects": [
    {"name": "Cars", "children": [
      {"name": "Car", "tag": "Player", "components": [{"type": "VehicleController"}], "children": [
        {"name": "Hood", "components": [
          {"type": "MeshFilter", "primitive": "box"},
          {"type": "DeformablePart", "radius": 0.4, "maxDisplacement": 0.1, "detachable": true,
           "hinged": true, "hingeDamage": 0.2, "detachDamage": 0.6, "hingeAxis": [1, 0, 0]}]}]}]},
    {"name": "HUD", "components": [
      {"type": "VehicleInputFeeder", "car": "Cars/Car", "controls": "HUD", "tiltForFullLock": 0.4},
      {"type": "SteeringModeControls", "controls": "HUD"}],
     "children": [
      {"name": "Gas", "components": [{"type": "TouchButton", "role": "throttle"}]},
      {"name": "Wheel", "components": [{"type": "SteeringWheel", "maximumAngle": 180}]}]},
    {"name": "Camera", "components": [{"type": "ChaseCamera", "target": "Cars/Car", "distance": 7}]},
    {"name": "Route", "components": [{"type": "WaypointContainer", "waypoints": ["Route/B", "Route/A"]}],
     "children": [{"name": "A"}, {"name": "B"}]}
  ]
})";

std::unique_ptr<Scene> build(app::Runtime& rt, const std::string& text, std::string& error) {
    // Malformed JSON throws here, before the scene reader sees it, so `error` only reports
    // problems with the scene's content. The document is passed in already parsed; "drive.json" is
    // the name that error messages must carry.
    const auto doc = nlohmann::json::parse(text);
    return rt.sceneFiles().buildScene(rt.engine(), doc, "drive.json", "Drive", error);
}

TEST(DrivingSceneFields, LoadByTheirNames) {
    app::Runtime rt(app::RuntimeOptions{});
    std::string error;
    auto scene = build(rt, kScene, error);
    // Stops the test on a failed build, since the lines below use the scene pointer.
    ASSERT_TRUE(scene) << error;
    SceneObject* hud = scene->findPath("HUD");
    ASSERT_NE(hud, nullptr);
    auto* feeder = hud->getComponent<VehicleInputFeeder>();
    ASSERT_NE(feeder, nullptr);
    ASSERT_TRUE(feeder->car);
    EXPECT_EQ(feeder->car->name(), "Car");
    // A component may name the object it sits on: the path "HUD" leads back to the feeder's own
    // object.
    EXPECT_EQ(feeder->controls.get(), hud);
    EXPECT_FLOAT_EQ(feeder->tiltForFullLock, 0.4f);
    EXPECT_EQ(hud->getComponent<SteeringModeControls>()->controls.get(), hud);
    EXPECT_EQ(scene->findPath("HUD/Gas")->getComponent<TouchButton>()->touchRole(), TouchRole::Throttle);
    EXPECT_FLOAT_EQ(scene->findPath("HUD/Wheel")->getComponent<SteeringWheel>()->maximumAngle, 180.0f);

    auto* part = scene->findPath("Cars/Car/Hood")->getComponent<DeformablePart>();
    EXPECT_TRUE(part->hinged);
    EXPECT_FLOAT_EQ(part->detachDamage, 0.6f);
    EXPECT_FLOAT_EQ(scene->findPath("Camera")->getComponent<ChaseCamera>()->distance, 7.0f);
    auto* route = scene->findPath("Route")->getComponent<WaypointContainer>();
    ASSERT_EQ(route->waypoints.size(), 2u);
    // The file lists B before A while the children are declared A then B, so this shows that the
    // route follows the list and not the hierarchy.
    EXPECT_EQ(route->waypoints[0]->name(), "B");
}

TEST(DrivingSceneFields, BadValuesAreReportedWithTheirPlace) {
    struct Case {
        // `from` must match the scene text character for character; `mentions` is the field name
        // the error has to contain.
        std::string from, to, mentions;
    };
    // Each case breaks one rule: a role that is not known, a hingeDamage of 0.9 above the part's
    // detachDamage of 0.6, a zero angle range, and a negative tilt.
    const Case cases[] = {
        {R"("role": "throttle")", R"("role": "nitro")", "role"},
        {R"("hingeDamage": 0.2)", R"("hingeDamage": 0.9)", "hingeDamage"},
        {R"("maximumAngle": 180)", R"("maximumAngle": 0)", "maximumAngle"},
        {R"("tiltForFullLock": 0.4)", R"("tiltForFullLock": -1)", "tiltForFullLock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = kScene;
        const auto at = text.find(c.from);
        // Catches a scene text that was edited without its case; `replace` at npos would throw
        // instead of saying which case is stale.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // A new runtime for each case, so nothing from an earlier failed build can affect the
        // next.
        app::Runtime rt(app::RuntimeOptions{});
        std::string error;
        EXPECT_FALSE(build(rt, text, error));
        EXPECT_NE(error.find("drive.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
