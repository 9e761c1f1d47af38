#pragma once
// Stepwise routines: C++20 coroutines that a component starts and that wait in scaled
// game time, for the next frame, for the end of the frame or for an asynchronous load.
//
//   Routine LoadALevel() {
//       co_await seconds(2);
//       auto load = engine().scenes().loadAsync("_GamePlay");
//       co_await waitFor(load);
//   }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

namespace platform {

class AsyncLoad;
using RoutineId = std::uint64_t;

struct WaitRequest {
    enum class Kind { None, Seconds, NextFrame, EndOfFrame, Load };
    Kind kind = Kind::None;
    double seconds = 0;
    std::shared_ptr<AsyncLoad> load;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine to the scheduler, which destroys it when it ends or stops.
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct RoutineWait {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time; zero waits until the next frame.
inline RoutineWait seconds(double s) { return {{WaitRequest::Kind::Seconds, s, nullptr}}; }
inline RoutineWait nextFrame() { return {{WaitRequest::Kind::NextFrame, 0, nullptr}}; }
inline RoutineWait endOfFrame() { return {{WaitRequest::Kind::EndOfFrame, 0, nullptr}}; }
inline RoutineWait waitFor(std::shared_ptr<AsyncLoad> load) { return {{WaitRequest::Kind::Load, 0, std::move(load)}}; }

}  // namespace platform
