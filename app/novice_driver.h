#pragma once
// A new player at the wheel, for measuring how hard the levels are. It knows only what
// the screen shows (NoviceEyes: the road near the car, the traps, the speed gates and
// the traffic within sight), acts on what it saw a moment ago, steers with the keys
// (left, nothing or right, never in between), brakes late for bends, boosts before a
// gate it is too slow for, and makes mistakes: a tap pressed late or held too long, a
// trap it does not notice. Every mistake is drawn from its seed, so a run is the same
// every time. It is a VehicleDriver like the autopilot: switched on it takes the
// player's car, and nobody else writes the inputs.
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "app/novice_view.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/vehicle/vehicle_driver.h"

namespace platform {
class VehicleController;
}

namespace app {

// How the new player drives: every figure of its habits, in one place
// (docs/playtest.md says why each is what it is).
namespace novice {
// A person acts about a quarter of a second after the screen shows something.
inline constexpr double kReactionSeconds = 0.25;
// How far ahead the screen shows the road, the traps, the gates and the traffic.
inline constexpr float kSightMetres = 40;
// The point it steers for lies this many seconds of travel ahead, within these bounds.
inline constexpr float kAimSeconds = 1.0f;
inline constexpr float kNearestAim = 10, kFarthestAim = 30;
// Its sense of "a lot of steering": the angle to the aim it answers with the longest
// tap, and the share of that below which it leaves the keys alone.
inline constexpr float kFullLockDegrees = 30;
inline constexpr float kPressAt = 0.2f;
// It watches the car turn over a tenth of a second and steers for where it will point
// this far ahead, so it lets go before the car has swung all the way.
inline constexpr double kTurnWatchSeconds = 0.1;
inline constexpr float kTurnLeadSeconds = 0.4f;
// A steering key is tapped, not held: for this long per unit of steering wanted, never
// shorter than kShortestTap, and then it watches the car for a moment before the next.
inline constexpr double kTapSecondsPerNeed = 0.3, kShortestTap = 0.08;
inline constexpr double kLookBetweenTaps = 0.1;
// Now and then a tap comes late, or the key is held on too long.
inline constexpr double kLateTapChance = 0.08, kLateTapSeconds = 0.2;
inline constexpr double kLongTapChance = 0.08, kLongTapSeconds = 0.25;
// Now and then a trap goes unnoticed until it is too late: the car keeps its line.
inline constexpr double kMissedTrapChance = 0.12;
// How far to the other side of the middle it keeps from a trap or a truck.
inline constexpr float kDodgeMetres = 3;
// It keeps a metre and a half from the rails when the road is narrow.
inline constexpr float kEdgeMargin = 1.5f;
// A trap or a truck counts as passed this far behind the car.
inline constexpr float kPassedMetres = 4;
// Bends: it looks only this far ahead for them, and believes a bend of radius R takes
// sqrt(kBendGrip * R) m/s (more than the car holds, so it brakes late and hard).
inline constexpr float kBendLookMetres = 35;
inline constexpr float kBendGrip = 6;
inline constexpr float kBendSlackKmh = 5;
// Road narrower than twice this ahead (a bridge's deck, rails drawn in) is taken at
// no more than kNarrowKmh.
inline constexpr float kNarrowHalfWidth = 4;
inline constexpr float kNarrowKmh = 60;
// It keeps the throttle down up to this speed and lifts above it: fast, not reckless.
inline constexpr float kEagerKmh = 130;
// Before a gate it is slower than this margin over the gate's speed, it double-taps
// boost, as the button allows when the reserve is above kBoostNitro.
inline constexpr float kGateMarginKmh = 8;
inline constexpr float kBoostNitro = 8;
inline constexpr float kBoostInput = 2.5f;
// A crossing truck: it brakes when the truck will be within this many metres of its
// path when it gets there, judging from this far only.
inline constexpr float kCrossingClearMetres = 6;
inline constexpr float kCrossingLookMetres = 30;
// Stuck against something for this long, it backs off for a while.
inline constexpr double kStuckSeconds = 1.5, kBackOffSeconds = 1.2;
inline constexpr float kStuckKmh = 4;
}  // namespace novice

// The seeded dice of the player's mistakes (splitmix64: the same numbers everywhere).
class NoviceDice {
public:
    explicit NoviceDice(std::uint64_t seed = 0) : state_(seed) {}
    // A number in [0, 1).
    double roll();
    bool chance(double p) { return roll() < p; }

private:
    std::uint64_t state_;
};

// The keys under the player's fingers: -1, 0 or 1 for the steering, pressed and let go
// in time, with the late and the long taps the dice give.
class SteeringKeys {
public:
    // `need` is the steering wanted in [-1, 1] from what was seen; returns the key held.
    int press(float need, double now, NoviceDice& dice);
    int held() const { return held_; }

private:
    int held_ = 0;
    double letGoAt_ = 0;
    double nextPressAt_ = 0;
    int waiting_ = 0;  // a late tap about to go down, when, and for how long
    double waitUntil_ = 0, waitingFor_ = 0;
};

class NoviceDriver : public platform::Component, public platform::VehicleDriver {
    STUNT_COMPONENT(NoviceDriver)
public:
    // The seed of this player's mistakes.
    void setSeed(std::uint64_t seed);

    void onEnabled() override;
    void onDisabled() override;
    void onFrame() override;
    void drive(platform::VehicleInputs& inputs, float dt) override;
    void handOver(platform::VehicleInputs& inputs) override;

    const NoviceEyes& eyes() const { return eyes_; }

private:
    platform::VehicleController* car();
    void takeCar();
    // The moment `reaction` seconds before the newest one (the oldest kept when younger).
    const Sight& seenAgo(double reaction) const;
    // Decides this frame's inputs from what was seen a reaction time ago.
    void decide(const Sight& seen, double now, float dt);
    // Degrees a second the car was turning right when last seen.
    float turnRate(const Sight& seen) const;
    float laneFor(const Sight& seen, const RoadPlace& at);
    float bendKmh(const Sight& seen, const RoadPlace& at) const;
    bool crossingAhead(const Sight& seen, const RoadPlace& at) const;
    platform::Vec3 aimPoint(const Sight& seen, const RoadPlace& at, float lane) const;

    platform::Handle<platform::VehicleController> vehicle_;
    bool tookCar_ = false;
    NoviceEyes eyes_;
    std::deque<Sight> seen_;
    NoviceDice dice_;
    std::uint64_t seed_ = 0;
    SteeringKeys keys_;
    platform::InputChanges decided_;
    // Whether each trap it has come upon was noticed, decided once as it comes into sight.
    std::unordered_map<const platform::SceneObject*, bool> noticed_;
    int lastStretch_ = -1;
    bool boosting_ = false;
    double stuckFor_ = 0, backingOff_ = 0;
};

}  // namespace app
