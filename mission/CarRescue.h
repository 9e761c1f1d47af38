#pragma once
// No dead ends. A car that cannot go on is put back on the road at the last safe point
// it passed, facing along the course and at rest, while the clock runs on:
// - a car below the course (in the pit under a gap or a bridge, or off the side of a
//   raised road), once it has been down there a moment, and a car gone far off across
//   the open ground;
// - a car at rest while its driver asks it to move (wedged against a rail, a trap or the
//   scenery), or at rest on its side or roof.
// While it stands stuck the RESET prompt shows; the player may also ask for the reset
// with the prompt or the reset key whenever the car is theirs to drive. A run that is
// plainly lost is not rescued: a wreck and a stop at a speed gate end the mission by
// their own rules, and so does the finish take the car.
#include <string>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/vehicle/vehicle_controller.h"

class CarRescue : public platform::Component {
    STUNT_COMPONENT(CarRescue)
public:
    static void describe(platform::ClassBuilder<CarRescue>& c);

    // A car that stays within this (metres) of where it came to rest is at rest: a wedged
    // car shivers, and one held by a rail or a lost panel creeps a walking pace at most.
    static constexpr float kRestRadius = 2.5f;
    // Seconds at rest, stuck, before the RESET prompt shows and before the car is put
    // back without being asked.
    static constexpr double kPromptAfter = 2;
    static constexpr double kRescueAfter = 4.5;
    // A car this far (metres) under the safe points about it is below the course, and
    // is put back after this many seconds down there.
    static constexpr float kBelowBy = 2.2f;
    static constexpr double kBelowFor = 1.5;
    // A car this far (metres, across the ground) from the line of the safe points about
    // it has left the course (off the end of a road with no rails, across the open
    // ground), and is put back after this many seconds out there, even while it moves.
    static constexpr float kOffCourseBy = 30;
    static constexpr double kOffCourseFor = 3;
    // A safe point counts as passed once the car, on the road, is past it and this close.
    static constexpr float kPassRadius = 12;
    // Throttle or brake above this is a driver asking the car to move.
    static constexpr float kPushing = 0.2f;

    // Every level's course, in level order ("Levels/LevelN"); the current one's child
    // "SafePoints" carries its safe points (SafePoints).
    std::vector<platform::Handle<platform::SceneObject>> courses;
    // The prompt shown while the car is stuck; its button calls ResetCar.
    platform::Handle<platform::SceneObject> ResetPrompt;
    // The key that asks for the reset.
    std::string resetKey = "r";
    std::string click = "click";
    platform::Handle<platform::VehicleController> vehicle;

    // The player asks for the reset (the prompt's button or the key).
    void ResetCar();
    // Whether the car stands stuck this frame: at rest with a pedal down or overturned
    // for as long as the RESET prompt takes to show, its rescue pending. A countdown
    // that runs out now was lost to being stuck, not to being slow.
    bool stuck() const { return stuck_; }

    void onFirstFrame() override;
    void onFrame() override;

private:
    // Whether the car is the player's to drive: the engine on, no rule holding it, and
    // the mission neither ended nor paused.
    bool driving() const;
    // The reset key went down this frame.
    bool resetKeyPressed();
    void followSafePoints(const platform::Vec3& at);
    bool belowCourse(const platform::Vec3& at) const;
    bool offCourse(const platform::Vec3& at) const;
    void putBack(const std::string& reason);
    void showPrompt(bool show);

    struct Point {
        platform::Vec3 position;
        platform::Quat rotation;
    };
    std::vector<Point> points_;
    int reached_ = 0;
    platform::Vec3 restAnchor_{0, 0, 0};
    double restFor_ = 0;
    double belowFor_ = 0;
    double offFor_ = 0;
    bool anchored_ = false;
    bool stuck_ = false;
};
