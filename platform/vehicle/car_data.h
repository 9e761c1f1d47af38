#pragma once
// The driving data of the garage's cars, read from content/cars.json: engine, gearbox,
// grip, suspension, wheel layout and nitro. The raycast car body is built from one
// entry; the garage order is the file's order.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct CarData {
    std::string name = "default";
    float mass = 1400;               // kg
    Vec3 centerOfMass{0, -0.3f, 0};  // local to the car object; low so it lands on its wheels
    float inertiaScale = 1.3f;       // > 1 makes the body slower to tip over
    // Engine: torque in N*m at full throttle, a curve of (rpm, fraction of maxTorque).
    float maxTorque = 380;
    std::vector<std::pair<float, float>> torqueCurve{{1000, 0.6f}, {3000, 0.9f}, {4500, 1.0f}, {6500, 0.8f}};
    float idleRpm = 900;
    float redlineRpm = 6800;
    // Gearbox: forward ratios from first to top; the final drive follows from the top
    // speed so that top gear reaches it just below the redline.
    std::vector<float> gearRatios{3.1f, 2.05f, 1.5f, 1.15f, 0.92f, 0.76f};
    float reverseRatio = 3.3f;
    float topSpeed = 180;        // km/h, the governor's limit at boost 1
    float reverseTopSpeed = 30;  // km/h
    bool allWheelDrive = false;  // false: the rear wheels drive
    // Wheels and tyres.
    float grip = 2.2f;            // tyre friction slip
    float brakeForce = 5500;      // N per wheel
    float handbrakeForce = 9000;  // N per rear wheel
    float wheelRadius = 0.34f;
    float track = 1.6f;         // m between left and right wheels
    float wheelbase = 2.6f;     // m between front and rear axles
    float wheelHeight = 0.15f;  // y of the suspension mounts in the car's space
    float wheelForward = 0;     // z shift of the wheel layout
    // Suspension.
    float restLength = 0.55f;
    float stiffness = 30;  // per unit of mass, as Bullet counts it
    float compression = 2.4f;
    float relaxation = 3.4f;
    float travel = 0.3f;  // m
    float rollInfluence = 0.08f;
    // Steering: the lock at standstill and the fraction of it left at top speed.
    float maxSteerAngle = 32;  // degrees
    float highSpeedSteer = 0.3f;
    // Nitro reserve use, in reserve points per second.
    float nitroDrain = 25;
    float nitroRefill = 5;
};

// Where the wheels of a car at rest stand in the car's space, a third of the way down
// their suspension's travel: front left, front right, rear left, rear right. A car on
// show in the garage and a ghost stand on them.
std::array<Vec3, 4> wheelsAtRest(const CarData& data);

class CarCatalog {
public:
    static constexpr int kGarageSize = 8;

    // Built-in cars only: what the game falls back to when the file is unusable.
    CarCatalog();
    // Reads `file`. Every problem is one line naming the file and the place; a bad
    // value keeps the built-in one, a missing or broken file keeps every built-in car.
    static CarCatalog load(const std::filesystem::path& file, std::vector<std::string>& problems);
    static CarCatalog parse(const std::string& text, const std::string& fileName, std::vector<std::string>& problems);

    int size() const { return static_cast<int>(cars_.size()); }
    // The car at a garage position; an index outside the garage gives the first car.
    const CarData& at(int index) const;
    const std::vector<CarData>& cars() const { return cars_; }

private:
    std::vector<CarData> cars_;
};

class Log;

// The run's garage, read from its file when a car first asks for it; a service
// (engine.services().get<CarCatalogService>()). Tools and tests that put none in get the
// game's own content/cars.json.
class CarCatalogService {
public:
    CarCatalogService();
    explicit CarCatalogService(std::filesystem::path file);

    // Problems with the file are written to `log` once, at the first call.
    const CarCatalog& catalog(Log& log);
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::optional<CarCatalog> catalog_;
};

}  // namespace platform
