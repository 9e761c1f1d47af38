/*
 * Tells the time as a running source plus an offset. The source is the machine's local time, the
 * run's unscaled time, or 0 without a run clock; setting or advancing the clock changes the offset
 * and leaves the source alone.
 */
#include "platform/core/wall_clock.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/core/game_clock.h"

namespace platform {

std::uint64_t systemLocalTicks() {
    using namespace std::chrono;
    // One reading serves both the ticks and the zone lookup, so the offset belongs to the same
    // moment. Two hours east adds 7200 * 10,000,000 ticks.
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const std::time_t secondsNow = duration_cast<seconds>(sinceEpoch).count();
    std::tm local{};
    localtime_r(&secondsNow, &local);
    // The zone's offset (summer time included) turns universal time into local time.
    const auto ticks =
        duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(sinceEpoch).count() +
        static_cast<std::int64_t>(local.tm_gmtoff) * static_cast<std::int64_t>(WallClock::kTicksPerSecond);
    return WallClock::kUnixEpochTicks + static_cast<std::uint64_t>(ticks);
}

std::optional<std::uint64_t> parseTicks(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Checked before the conversion because from_chars would accept leading digits and stop at the
    // first other character.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;  // beyond 64 bits
    return value;
}

std::uint64_t WallClock::source() const {
    if (system_) return systemLocalTicks();
    if (!runClock_) return 0;
    return static_cast<std::uint64_t>(std::llround(runClock_->unscaledTime() * static_cast<double>(kTicksPerSecond)));
}

std::uint64_t WallClock::now() const { return source() + offset_; }

void WallClock::followRunTime(const GameClock* clock) {
    // Read before the source changes; setting it again afterwards keeps the moment from jumping.
    const std::uint64_t at = now();
    system_ = false;
    runClock_ = clock;
    set(at);
}

void WallClock::useSystemClock() {
    system_ = true;
    // Drops any earlier set or advance, so the machine's time shows unshifted.
    offset_ = 0;
}

// May wrap below zero: ticks 5 with source 8 stores 2^64 - 3, and adding 8 gives 5 again.
void WallClock::set(std::uint64_t ticks) { offset_ = ticks - source(); }

void WallClock::advance(double seconds) {
    const std::uint64_t at = now();
    const double delta = std::round(seconds * static_cast<double>(kTicksPerSecond));
    // At 3 s, a move of -5 s stops at 0. A move of -1 s goes through the signed type, since
    // casting a negative double straight to unsigned is undefined, and the wrapped sum is 2 s.
    if (delta < 0 && -delta >= static_cast<double>(at))
        set(0);
    else
        set(at + static_cast<std::uint64_t>(static_cast<std::int64_t>(delta)));
}

}  // namespace platform
