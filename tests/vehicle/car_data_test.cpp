/*
 * Checks how the car catalog is read from JSON, from the garage's own file to text that cannot be
 * parsed. Each load or parse returns a catalog and fills a list of problems: a bad value costs
 * only itself, an unreadable text costs the whole file, and either way the built-in data stands
 * in.
 */
#include "platform/vehicle/car_data.h"

#include <gtest/gtest.h>

#include "state/keys.h"

using namespace platform;

TEST(CarData, TheGarageHoldsEightCarsInOrderEachFasterThanTheFirst) {
    std::vector<std::string> problems;
    const CarCatalog cars = CarCatalog::load(std::filesystem::path(STUNT_CONTENT_DIR) / "cars.json", problems);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The car data follows the garage's one list of the eight cars.
    ASSERT_EQ(cars.size(), state::kCarCount);
    for (int i = 0; i < state::kCarCount; ++i) EXPECT_EQ(cars.at(i).name, state::kCarKeys[std::size_t(i)]);
    for (int i = 1; i < 8; ++i) EXPECT_GT(cars.at(i).topSpeed, cars.at(0).topSpeed) << cars.at(i).name;
    EXPECT_GT(cars.at(7).topSpeed, cars.at(0).topSpeed * 1.3f);
    // Torque per unit of mass, so extra torque that merely moves extra weight does not count.
    EXPECT_GT(cars.at(7).maxTorque / cars.at(7).mass, cars.at(0).maxTorque / cars.at(0).mass * 1.4f);
}

TEST(CarData, BadValuesAreReportedWithTheirPlaceAndKeepTheBuiltInValue) {
    std::vector<std::string> problems;
    // The faults include a mass below 100, a curve whose rpm falls from 3000 to 1000 and ratios
    // that rise from 1 to 2. Car b's valid mass of 900 sits among its faults and must still be
    // taken.
    const CarCatalog cars = CarCatalog::parse(
        R"({"cars": [{"name": "a", "mass": -5, "engine": {"torqueCurve": [[3000, 1], [1000, 0.5]]}, "tyres": 7},
                     {"name": "b", "gearbox": {"ratios": [1, 2], "drive": "front"}, "mass": 900}]})",
        "cars.json", problems);
    const std::vector<std::string> expected = {
        "cars.json: cars[0].mass: expected a number from 100 to 20000; the built-in value stays",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message, split to fit the line
        "cars.json: cars[0].engine.torqueCurve: expected a list of at least two [rpm, fraction 0..1] with rising rpm; "
        "the built-in value stays",
        "cars.json: cars[0].tyres: expected an object; the built-in value stays",
        "cars.json: cars[1].gearbox.ratios: expected a list of 1 to 8 positive ratios, each below the one before; the "
        "built-in value stays",
        "cars.json: cars[1].gearbox.drive: expected \"all\" or \"rear\"; the built-in value stays",
    };
    // Five expected lines and the message about the number of cars make six; the assert ends the
    // test before the indexing below could run past the end.
    ASSERT_GE(problems.size(), expected.size() + 1);
    EXPECT_EQ(problems[0], "cars.json: cars: expected 8 cars in garage order, found 2");
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(problems[i + 1], expected[i]);
    const CarData builtIn;
    EXPECT_EQ(cars.at(0).mass, builtIn.mass);
    EXPECT_EQ(cars.at(0).torqueCurve, builtIn.torqueCurve);
    EXPECT_EQ(cars.at(1).mass, 900);
    EXPECT_EQ(cars.at(1).gearRatios, builtIn.gearRatios);
    EXPECT_EQ(cars.size(), 8);  // the missing cars are built-in ones
}

TEST(CarData, AnUnreadableFileKeepsEveryBuiltInCar) {
    // A number beyond a double's range and a byte that is not UTF-8 are unreadable too.
    for (const char* text :
         {"{not json", R"({"cars": 3})", R"({"cars": [{"mass": 1e999}]})", "{\"cars\": [{\"name\": \"caf\xe9\"}]}"}) {
        std::vector<std::string> problems;
        const CarCatalog cars = CarCatalog::parse(text, "cars.json", problems);
        ASSERT_EQ(problems.size(), 1u);
        // rfind from position 0 can match only at the start, so this asks whether the message
        // begins with the file name.
        EXPECT_EQ(problems[0].rfind("cars.json: ", 0), 0u) << problems[0];
        EXPECT_EQ(cars.size(), 8);
    }
    std::vector<std::string> problems;
    CarCatalog::load("/nonexistent/cars.json", problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "/nonexistent/cars.json: cannot be read; every car keeps its built-in data");
    EXPECT_EQ(CarCatalog().at(42).name, "default");  // outside the garage: the first car
}
