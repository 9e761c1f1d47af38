// The waypoint tracker's distance rule and laps, and the camera switch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "controls/CamSwitcher.h"
#include "controls/PlayerScript.h"
#include "tests/support/test_runtime.h"

namespace {

using nlohmann::json;

// A car at the origin facing +z, and a route of `points` (none: no route at all).
std::string routeScene(const std::vector<std::array<float, 3>>& points, bool withRoute = true) {
    // Neither object is given a position, so the car stays at the origin and a waypoint's
    // coordinates are also its offset from the car.
    json objects = json::array();
    objects.push_back({{"name", "Car"}, {"components", {{{"type", "PlayerScript"}}}}});
    if (withRoute) {
        json children = json::array();
        for (std::size_t i = 0; i < points.size(); ++i)
            children.push_back({{"name", "W" + std::to_string(i)}, {"position", points[i]}});
        // The children are the waypoints, in list order. With no points the container is still
        // there but childless, which is a different case from having no Route object.
        objects.push_back(
            {{"name", "Route"}, {"components", {{{"type", "WaypointContainer"}}}}, {"children", children}});
    }
    return json{{"objects", objects}}.dump();
}

TEST(Tracker, AWaypointNearerThanFortyIsPassedHeightLeftOut) {
    struct Case {
        std::array<float, 3> point;
        bool passed;
    };
    // The bound is strict: 39.9 passes and 40 does not. Only x and z count, so a point 500 up is
    // at distance 0, {30, -80, 30} is at about 42.4 and {-20, 0, 20} at about 28.3.
    for (Case c : {Case{{0, 0, 39.9f}, true}, Case{{0, 0, 40}, false}, Case{{0, 500, 0}, true},
                   Case{{30, -80, 30}, false}, Case{{-20, 0, 20}, true}}) {
        test::TestRuntime rt;
        // The second waypoint, 1000 away, stays out of reach. If the first were the only one,
        // passing it would wrap the index back to 0 and look like no pass at all.
        rt.loadScene(routeScene({c.point, {0, 0, 1000}}));
        rt.frames(2);
        const auto& t = rt.component<PlayerScript>("Car");
        EXPECT_EQ(t.currentWaypoint == 1, c.passed) << c.point[0] << " " << c.point[1] << " " << c.point[2];
        EXPECT_EQ(t.totalWaypointPassed, c.passed ? 1 : 0);
    }
}

TEST(Tracker, TheDistanceIsInTheCarsOwnMeasure) {
    test::TestRuntime rt;
    rt.loadScene(routeScene({{0, 0, 60}, {0, 0, 1000}}));
    // Set before any frame runs, because the first frame already measures. Unscaled, 60 would be
    // outside the limit of 40.
    rt.object("Car").transform().setLocalScale({2, 2, 2});  // 60 world units are 30 of its own
    rt.frames(2);
    EXPECT_EQ(rt.component<PlayerScript>("Car").currentWaypoint, 1);
}

TEST(Tracker, PassingTheLastWaypointStartsTheNextLapOneWaypointAFrame) {
    test::TestRuntime rt;
    // All three points are within 40 from the start, so only the rule of one pass a frame spreads
    // them over three frames.
    rt.loadScene(routeScene({{0, 0, 10}, {0, 0, 20}, {0, 0, 30}}));
    rt.frames(1);  // the first frame sets up and measures
    auto& t = rt.component<PlayerScript>("Car");
    EXPECT_EQ(t.currentWaypoint, 1);
    rt.frames(1);
    EXPECT_EQ(t.currentWaypoint, 2);
    rt.frames(1);
    // The third pass wraps the index from 2 to 0 and raises the lap from 1 to 2, while the total
    // runs on across laps.
    EXPECT_EQ(t.currentWaypoint, 0);
    EXPECT_EQ(t.lap, 2);
    EXPECT_EQ(t.totalWaypointPassed, 3);
    // The distance is still that of the waypoint just passed, 30, and not the 10 of the new
    // target: measuring comes before the index moves on.
    EXPECT_NEAR(t.currentDistance, 30, 1e-4);
}

TEST(Tracker, WithoutARouteOrWithAnEmptyOneNothingIsCounted) {
    for (bool withRoute : {false, true}) {
        test::TestRuntime rt;
        rt.loadScene(routeScene({}, withRoute));
        rt.frames(5);
        const auto& t = rt.component<PlayerScript>("Car");
        EXPECT_EQ(t.totalWaypointPassed, 0);
        // Laps count from 1, so 1 here means that none was completed.
        EXPECT_EQ(t.lap, 1);
        EXPECT_EQ(t.currentDistance, 0);
    }
}

TEST(CameraSwitch, FlipsBetweenTheChaseViewAndTheOrbitView) {
    struct Case {
        bool chase, orbit;                  // enabled at the start
        bool chaseAfterOne, orbitAfterOne;  // after one switch
        bool chaseAfterTwo, orbitAfterTwo;  // after two
    };
    // The chase camera's state alone decides: it is inverted, and orbit takes its old value. The
    // second case shows this, since flipping each camera separately would turn true, true into
    // false, false and leave no view.
    for (Case c : {Case{true, false, false, true, true, false}, Case{true, true, false, true, true, false},
                   Case{false, true, true, false, false, true}}) {
        test::TestRuntime rt;
        rt.loadScene(json{{"objects",
                           {{{"name", "Cam"},
                             {"components",
                              {{{"type", "Camera"}, {"main", true}},
                               {{"type", "ChaseCamera"}, {"enabled", c.chase}},
                               {{"type", "OrbitBehaviour"}, {"enabled", c.orbit}},
                               {{"type", "CamSwitcher"}, {"chaseCam", "Cam"}, {"orbitCam", "Cam"}}}}}}}}
                         .dump());
        rt.frames(1);
        auto& sw = rt.component<CamSwitcher>("Cam");
        auto& chase = rt.component<platform::ChaseCamera>("Cam");
        auto& orbit = rt.component<platform::OrbitBehaviour>("Cam");
        // No frame runs between the switch and the checks, so the change must take effect within
        // the call itself.
        sw.ChangeCam();
        EXPECT_EQ(chase.enabled(), c.chaseAfterOne);
        EXPECT_EQ(orbit.enabled(), c.orbitAfterOne);
        sw.ChangeCam();
        EXPECT_EQ(chase.enabled(), c.chaseAfterTwo);
        EXPECT_EQ(orbit.enabled(), c.orbitAfterTwo);
    }
}

}  // namespace
