// The `car` trace event: what a reader of a run learns about the player's car.
#include <gtest/gtest.h>

#include "tests/support/run_binary.h"

namespace {

TEST(CarTrace, TheCarEventNamesTheGarageCarTheBodyIsBuiltFrom) {
    const auto t = test::runHeadless("car-name", "at 0 prefs int currentlevel 1\nat 0 car select 2\n",
                                     "--scene _GamePlay --seconds 1 --trace-car 30");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const auto cars = t.named("car");
    ASSERT_GE(cars.size(), 1u);
    EXPECT_EQ(cars.back()["car"], 2);
    EXPECT_EQ(cars.back()["name"], "gtr");  // the third car of content/cars.json
    EXPECT_TRUE(t.named("error").empty());
}

}  // namespace
