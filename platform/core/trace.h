#pragma once
// The run's event trace: one JSON object per event, each stamped with the frame and
// the unscaled time. Headless runs write it as JSON lines; tests read it back.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace platform {

class GameClock;

class Trace {
public:
    using Sink = std::function<void(const nlohmann::json&)>;

    void setSink(Sink sink) { sink_ = std::move(sink); }
    void setClock(const GameClock* clock) { clock_ = clock; }
    bool enabled() const { return static_cast<bool>(sink_); }

    // Emits `event` with the given fields; costs nothing when no sink listens. A file that
    // passes fields includes <nlohmann/json.hpp> to build them.
    void emit(std::string_view event) const;
    void emit(std::string_view event, nlohmann::json fields) const;

private:
    Sink sink_;
    const GameClock* clock_ = nullptr;
};

}  // namespace platform
