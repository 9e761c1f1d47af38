// The garage scene file is written from the cars' data; it must match what the builder
// makes now, and its panels must show each car's own figures.
#include "builder/store_scene.h"

#include <gtest/gtest.h>

#include "platform/ui/graphics.h"
#include "tests/garage/store_fixture.h"

namespace {

using test::StoreTest;

// Loads the car data and checks it against the garage scene in two ways: the scene built from it
// must equal the stored file, and the panels of the opened garage must show the figures computed
// from it. Both tests start from this loader, which fails the test if the catalog reports a
// problem.
platform::CarCatalog shippedCars() {
    std::vector<std::string> problems;
    auto catalog = platform::CarCatalog::load(STUNT_CONTENT_DIR "/cars.json", problems);
    EXPECT_TRUE(problems.empty());
    return catalog;
}

TEST(StoreSceneFile, TheCommittedSceneIsWhatTheCarDataBuilds) {
    const auto built = builder::buildStoreScene(shippedCars());
    // Compares parsed JSON, so spacing and key order in the file make no difference.
    EXPECT_TRUE(built == nlohmann::json::parse(test::readContent("scenes/_Store.json")))
        << "content/scenes/_Store.json is stale: run build/stuntrun build-store";
}

TEST_F(StoreTest, PanelsShowEachCarsFiguresAndTheCarsCarryNoPhysics) {
    open();
    const platform::CarCatalog cars = shippedCars();
    // The same index picks the name, the catalog entry and the scene object, so all three must
    // list the cars in the same order.
    for (int i = 0; i < state::kCarCount; ++i) {
        const std::string panel = "Canvas/CarStats/" + std::string(Store::kNames[static_cast<std::size_t>(i)]);
        const auto figures = builder::carFigures(cars.at(i));
        const auto bars = builder::barFractions(figures);
        EXPECT_EQ(rt.component<platform::TextLabel>(panel + "/TopSpeed/Value").text,
                  fmt::format("{:.0f} km/h", cars.at(i).topSpeed));
        EXPECT_NEAR(rt.component<platform::FillImage>(panel + "/TopSpeed/Bar").fillAmount(), bars.topSpeed, 1e-3);
        EXPECT_NEAR(rt.component<platform::FillImage>(panel + "/Acceleration/Bar").fillAmount(), bars.acceleration,
                    1e-3);
        EXPECT_NEAR(rt.component<platform::FillImage>(panel + "/Handling/Bar").fillAmount(), bars.handling, 1e-3);
        EXPECT_NEAR(rt.component<platform::FillImage>(panel + "/Nitro/Bar").fillAmount(), bars.nitro, 1e-3);
        platform::SceneObject& car = *rt.component<Store>("Garage").cars[static_cast<std::size_t>(i)];
        // Only the shown car is active, so the search has to take in inactive objects to cover the
        // other seven.
        for (platform::Component* c : car.getComponentsInChildren<platform::Component>(true))
            EXPECT_EQ(c->info().name, "MeshFilter") << car.path();
        // The loop above also passes for a car with no components, so this shows that the model's
        // parts are there.
        EXPECT_NE(car.findChild("WheelFL"), nullptr);
    }
    // A faster car has a longer bar.
    EXPECT_GT(builder::barFractions(builder::carFigures(cars.at(7))).topSpeed,
              builder::barFractions(builder::carFigures(cars.at(0))).topSpeed);
}

}  // namespace
