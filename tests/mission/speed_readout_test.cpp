// The speedometer shows the Player car's speed in whole km/h.
#include "platform/vehicle/speed_readout.h"

#include <gtest/gtest.h>

#include "platform/ui/graphics.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/support/test_runtime.h"

TEST(SpeedReadout, ShowsThePlayerCarsSpeedRounded) {
    test::TestRuntime rt;
    rt.loadScene(R"({"objects": [
      {"name": "Car", "tag": "Player", "components": [{"type": "VehicleController"}]},
      {"name": "Speed", "components": [{"type": "TextLabel", "text": "-"}, {"type": "SpeedReadout"}]}]})");
    // The reference is taken before the move, because `body` is given away to the controller;
    // through it the test goes on setting the speed.
    auto body = std::make_unique<platform::ScriptedBody>();
    platform::ScriptedBody& scripted = *body;
    rt.component<platform::VehicleController>("Car").setBody(std::move(body));
    auto& label = rt.component<platform::TextLabel>("Speed");
    // The label starts as "-", so reading "0" shows that the readout itself wrote it during this
    // frame.
    rt.frames(1);
    EXPECT_EQ(label.text, "0");
    // 87.6 tells rounding from cutting off, which would show 87; each new speed needs a frame to
    // reach the label.
    scripted.setSpeedKmh(87.6f);
    rt.frames(1);
    EXPECT_EQ(label.text, "88");
    scripted.setSpeedKmh(-12.2f);  // reversing reads as a speed too
    rt.frames(1);
    EXPECT_EQ(label.text, "12");
}
