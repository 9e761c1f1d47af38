#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/game_clock.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"

namespace platform {

namespace {
// Scaled time is summed frame by frame; a call due "3 s later" must not slip a frame
// because 180 sixtieths add up to a hair under 3.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r->coroutine) r->coroutine.destroy();
}

void Scheduler::schedule(Component& target, std::string_view handler, double delay, double period) {
    if (!target.info().findHandler(handler)) {
        log_.error("{} has no handler \"{}\" to call later", target.info().name, handler);
        return;
    }
    calls_.push_back({target.handle(), &target, std::string(handler), clock_.time() + std::max(delay, 0.0), period,
                      nextSequence_++});
}

void Scheduler::cancel(const Component& target, std::string_view handler) {
    for (auto& c : calls_)
        if (c.owner == &target && c.handler == handler) c.cancelled = true;
}

void Scheduler::cancelAll(const Component& target) {
    for (auto& c : calls_)
        if (c.owner == &target) c.cancelled = true;
}

bool Scheduler::isScheduled(const Component& target, std::string_view handler) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return !c.cancelled && c.owner == &target && c.handler == handler && c.target;
    });
}

RoutineId Scheduler::start(Component& owner, Routine routine) {
    // An inactive or dying object runs no routines: it would never be stopped with it.
    if (owner.isBeingDestroyed() || !owner.object().activeInHierarchy()) {
        log_.error("{} on \"{}\" cannot start a routine: its object is {}", owner.info().name, owner.object().path(),
                   owner.isBeingDestroyed() ? "being destroyed" : "inactive");
        return 0;  // the routine's frame goes with `routine`
    }
    auto running = std::make_unique<Running>();
    running->id = nextRoutine_++;
    running->owner = owner.handle();
    running->ownerKey = &owner;
    running->coroutine = routine.release();
    Running& r = *running;
    routines_.push_back(std::move(running));
    // A routine runs at once up to its first wait.
    if (!step(r)) r.stopped = true;
    return r.id;
}

void Scheduler::stop(RoutineId id) {
    for (auto& r : routines_)
        if (r->id == id) r->stopped = true;
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& r : routines_)
        if (r->ownerKey == &owner) r->stopped = true;
}

bool Scheduler::step(Running& r) {
    if (!r.coroutine || r.coroutine.done()) return false;
    r.coroutine.promise().wait = {};
    const RoutineId outer = runningNow_;
    runningNow_ = r.id;
    r.coroutine.resume();
    runningNow_ = outer;
    auto& promise = r.coroutine.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            log_.error("a routine of {} failed: {}", r.ownerKey->info().name, e.what());
        } catch (...) {
            log_.error("a routine of {} failed", r.ownerKey->info().name);
        }
        return false;
    }
    if (r.coroutine.done()) return false;
    r.wait = promise.wait;
    r.sinceFrame = clock_.frameCount();
    r.until = clock_.time() + r.wait.seconds;
    return true;
}

bool Scheduler::ready(const Running& r) const {
    switch (r.wait.kind) {
        case WaitRequest::Kind::Seconds:
            return clock_.frameCount() > r.sinceFrame && clock_.time() + kTimeEpsilon >= r.until;
        case WaitRequest::Kind::NextFrame:
        case WaitRequest::Kind::None:
            return clock_.frameCount() > r.sinceFrame;
        case WaitRequest::Kind::Load:
            return !r.wait.load || r.wait.load->isDone();
        case WaitRequest::Kind::EndOfFrame:
            return false;
    }
    return false;
}

void Scheduler::runDue() {
    const double now = clock_.time() + kTimeEpsilon;
    // Calls that become due while this stage runs wait for the next frame.
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < calls_.size(); ++i)
        if (!calls_[i].cancelled && calls_[i].due <= now) due.push_back(i);
    std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].sequence < calls_[b].sequence;
    });
    // Calls are only appended during this stage (removal waits for the sweep), so the
    // indices stay good even when a handler schedules more.
    for (std::size_t i : due) {
        Call& call = calls_[i];
        if (call.cancelled) continue;
        Component* target = call.target.get();
        // destroy() ends a component's calls at once, not at the frame's end.
        if (!target || target->isBeingDestroyed()) {
            call.cancelled = true;
            continue;
        }
        const std::string handler = call.handler;
        if (call.period > 0) {
            // Advance past now so a period shorter than a frame fires once a frame.
            do call.due += call.period;
            while (call.due <= now);
        } else {
            call.cancelled = true;
        }
        target->callHandler(handler);
    }

    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
        Running& r = *routines_[i];
        if (r.stopped) continue;
        if (!r.owner) {
            r.stopped = true;
            continue;
        }
        if (ready(r) && !step(r)) r.stopped = true;
    }
    sweep();
}

void Scheduler::runEndOfFrame() {
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
        Running& r = *routines_[i];
        if (r.stopped || r.wait.kind != WaitRequest::Kind::EndOfFrame) continue;
        if (!r.owner) {
            r.stopped = true;
            continue;
        }
        if (!step(r)) r.stopped = true;
    }
    sweep();
}

void Scheduler::sweep() {
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.target; });
    if (runningNow_ != 0) return;  // never free a coroutine frame from inside a routine
    std::erase_if(routines_, [](const std::unique_ptr<Running>& r) {
        if (!r->stopped) return false;
        if (r->coroutine) r->coroutine.destroy();
        return true;
    });
}

}  // namespace platform
