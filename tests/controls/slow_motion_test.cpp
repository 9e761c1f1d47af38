// Slow-motion zones: which entries start them, how a SceneSlower shot eases down and
// back to exactly full speed, how a CamSlower zone ends, and the cameras handed over.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "controls/CamSlower.h"
#include "controls/SceneSlower.h"
#include "platform/physics/colliders.h"
#include "platform/vehicle/vehicle_body.h"
#include "tests/support/test_runtime.h"

namespace {

using nlohmann::json;

// A car whose speed the test sets, the camera with both views, two SceneSlower zones and
// one CamSlower zone, each left without a car (they take the player's).
std::string zonesScene() {
    auto zone = [](const std::string& name, const std::string& type) {
        return json{{"name", name},
                    {"components",
                     {{{"type", type}, {"SMCam", "MainCamera"}, {"chaseCam", "MainCamera"}},
                      {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {10, 10, 10}}}}}};
    };
    json objects = json::array(
        {{{"name", "Car"},
          {"tag", "Player"},
          {"position", {0, 0, -100}},
          {"components", {{{"type", "VehicleController"}}, {{"type", "BoxCollider"}, {"size", {2, 1, 4}}}}},
          {"children", {{{"name", "Hood"}, {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}}}}}}},
         {{"name", "MainCamera"},
          {"components",
           {{{"type", "Camera"}, {"main", true}},
            {{"type", "ChaseCamera"}},
            {{"type", "SmoothFollow"}, {"enabled", false}}}}},
         zone("Shot1", "SceneSlower"),
         zone("Shot2", "SceneSlower"),
         zone("Stretch", "CamSlower")});
    return json{{"objects", objects}}.dump();
}

struct Zones {
    test::TestRuntime rt;
    platform::ScriptedBody* body = nullptr;

    Zones() {
        rt.loadScene(zonesScene(), "_GamePlay");
        auto owned = std::make_unique<platform::ScriptedBody>();
        body = owned.get();
        rt.component<platform::VehicleController>("Car").setBody(std::move(owned));
        rt.frames(1);
    }
    platform::Collider& car() { return rt.component<platform::BoxCollider>("Car"); }
    platform::Collider& hood() { return rt.component<platform::BoxCollider>("Car/Hood"); }
    SceneSlower& shot(int n = 1) { return rt.component<SceneSlower>(n == 1 ? "Shot1" : "Shot2"); }
    CamSlower& stretch() { return rt.component<CamSlower>("Stretch"); }
    float scale() { return rt.engine().clock().timeScale(); }
    bool slowView() {
        return rt.component<platform::SmoothFollow>("MainCamera").enabled() &&
               !rt.component<platform::ChaseCamera>("MainCamera").enabled();
    }
    bool chaseView() {
        return !rt.component<platform::SmoothFollow>("MainCamera").enabled() &&
               rt.component<platform::ChaseCamera>("MainCamera").enabled();
    }
};

TEST(SlowMotion, OnlyTheCarFasterThanSeventyStartsEitherZone) {
    struct Case {
        float kmh;
        bool hood;  // the car's part, not the car's own collider
        bool starts;
    };
    for (Case c : {Case{70, false, false}, Case{70.1f, false, true}, Case{120, true, false}}) {
        for (bool scene : {true, false}) {
            Zones z;
            z.body->setSpeedKmh(c.kmh);
            platform::Collider& who = c.hood ? z.hood() : z.car();
            if (scene)
                z.shot().onTriggerEnter(who);
            else
                z.stretch().onTriggerEnter(who);
            z.rt.frames(1);
            EXPECT_EQ(z.scale() < 1.0f, c.starts) << c.kmh << " km/h, " << (scene ? "SceneSlower" : "CamSlower");
            EXPECT_EQ(z.slowView(), c.starts);
        }
    }
}

TEST(SlowMotion, ASceneSlowerShotAtSixtyFramesEasesDownThenBackToExactlyOne) {
    Zones z;
    z.rt.engine().destroy(z.rt.object("Shot2"));  // one zone: its own timings
    z.rt.frames(1);
    z.body->setSpeedKmh(90);
    z.shot().onTriggerEnter(z.car());
    z.shot().onTriggerLeave(z.car());  // leaving early does not end the shot
    // The frame the easing turns back up: below 0.25 it turns within the same frame.
    int frames = 0, down = -1;
    float previous = z.scale();
    while (z.scale() != 1.0f || frames == 0) {
        z.rt.frames(1);
        ++frames;
        if (down < 0 && z.scale() > previous) down = frames - 1;
        previous = z.scale();
        ASSERT_LT(frames, 600) << "the shot never ended";
        if (z.scale() != 1.0f) {
            EXPECT_TRUE(z.slowView());
        }
    }
    EXPECT_NEAR(down / 60.0, 1.35, 0.05);
    EXPECT_NEAR(frames / 60.0, 3.4, 0.1);
    EXPECT_EQ(z.scale(), 1.0f);
    EXPECT_TRUE(z.chaseView());
    EXPECT_FALSE(SceneSlower::running());
}

TEST(SlowMotion, OneShotRunsAtATimeAndFullSpeedMidShotStillEndsIt) {
    Zones z;
    z.body->setSpeedKmh(90);
    z.shot(1).onTriggerEnter(z.car());
    z.rt.frames(1);
    const float before = z.scale();
    z.body->setSpeedKmh(90);
    z.shot(2).onTriggerEnter(z.car());  // a second zone during the shot does nothing
    z.rt.frames(1);
    EXPECT_LT(z.scale(), before);
    EXPECT_TRUE(SceneSlower::running());
    // Into the easing up, then a resume (or the tutorial's end) sets full speed at once.
    for (int i = 0; i < 600 && z.scale() > 0.25f; ++i) z.rt.frames(1);
    z.rt.frames(5);
    ASSERT_GT(z.scale(), 0.25f);
    z.rt.engine().clock().setTimeScale(1);
    z.rt.frames(1);
    EXPECT_EQ(z.scale(), 1.0f);
    EXPECT_TRUE(z.chaseView());
    EXPECT_FALSE(SceneSlower::running());
    // A frozen clock stays frozen: no step changes it.
    z.body->setSpeedKmh(90);
    z.shot(1).onTriggerEnter(z.car());
    z.rt.engine().clock().setTimeScale(0);
    z.rt.frames(30);
    EXPECT_EQ(z.scale(), 0.0f);
}

TEST(SlowMotion, ACamSlowerZoneEndsOnLeavingOrWhenTheCarCrawls) {
    for (bool leave : {true, false}) {
        Zones z;
        z.rt.engine().destroy(z.rt.object("Shot1"));
        z.rt.engine().destroy(z.rt.object("Shot2"));
        z.rt.frames(1);
        z.body->setSpeedKmh(100);
        z.stretch().onTriggerEnter(z.car());
        z.rt.seconds(1);
        EXPECT_LT(z.scale(), 0.5f);
        EXPECT_GT(z.scale(), 0.2f);
        if (leave) {
            z.stretch().onTriggerLeave(z.car());
        } else {
            z.body->setSpeedKmh(29);
            z.stretch().onTriggerStay(z.car());
            // Fast again inside: no slow motion until the car enters again.
            z.body->setSpeedKmh(100);
            z.stretch().onTriggerStay(z.car());
        }
        EXPECT_EQ(z.scale(), 1.0f);
        z.rt.frames(10);
        EXPECT_EQ(z.scale(), 1.0f);
        EXPECT_TRUE(z.chaseView());
        EXPECT_FALSE(z.stretch().slowing());
    }
}

}  // namespace
