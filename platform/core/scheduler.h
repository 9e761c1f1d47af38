#pragma once
// Delayed calls by handler name and stepwise routines. Both wait in scaled time, so
// they stand still while the clock is frozen. A delayed call still fires while its
// object is inactive and is dropped when its component is destroyed; a routine stops
// when its object is deactivated or destroyed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace platform {

class Component;
class GameClock;
class Log;

class Scheduler {
public:
    Scheduler(const GameClock& clock, const Log& log) : clock_(clock), log_(log) {}
    ~Scheduler();

    void schedule(Component& target, std::string_view handler, double delay, double period = -1);
    void cancel(const Component& target, std::string_view handler);
    void cancelAll(const Component& target);
    bool isScheduled(const Component& target, std::string_view handler) const;

    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component& owner);

    // The frame's stage for delayed calls and for routines waiting on time, the next
    // frame or a load.
    void runDue();
    // Routines waiting for the end of the frame.
    void runEndOfFrame();

    std::size_t pendingCalls() const { return calls_.size(); }
    std::size_t runningRoutines() const { return routines_.size(); }

private:
    struct Call {
        Handle<Component> target;
        const Component* owner;
        std::string handler;
        double due;
        double period;  // negative: a single call
        std::uint64_t sequence;
        bool cancelled = false;
    };
    struct Running {
        RoutineId id;
        Handle<Component> owner;
        const Component* ownerKey;
        Routine::Handle coroutine;
        WaitRequest wait;
        double until = 0;
        std::uint64_t sinceFrame = 0;
        bool stopped = false;
    };

    // Runs one step of a routine; false when it has ended.
    bool step(Running& r);
    bool ready(const Running& r) const;
    void sweep();

    const GameClock& clock_;
    const Log& log_;
    std::vector<Call> calls_;
    std::vector<std::unique_ptr<Running>> routines_;
    std::uint64_t nextSequence_ = 1;
    RoutineId nextRoutine_ = 1;
    RoutineId runningNow_ = 0;
};

}  // namespace platform
