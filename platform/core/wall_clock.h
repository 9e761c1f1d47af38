#pragma once
// The local date and time of day, as a count of ticks (100 ns) since 00:00 on
// 1 January of year 1 in the proleptic Gregorian calendar. The windowed run reads the
// machine's clock in its local time zone; every other run starts from a fixed moment
// that advances with the run's unscaled time, so runs replay alike, and a test or a
// script sets or advances it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

class GameClock;

class WallClock {
public:
    static constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    // 00:00 on 1 January 1970, where the system clock counts from.
    static constexpr std::uint64_t kUnixEpochTicks = 621'355'968'000'000'000ull;
    // 12:00 on 1 June 2026: where a run that does not read the machine starts.
    static constexpr std::uint64_t kFixedStart = kUnixEpochTicks + 1'780'315'200ull * kTicksPerSecond;

    // The moment now, in ticks.
    std::uint64_t now() const;

    // From now on the moment follows `clock`'s unscaled time (null: it stands still).
    void followRunTime(const GameClock* clock);
    // From now on the moment is the machine's local date and time.
    void useSystemClock();
    bool readsSystemClock() const { return system_; }

    // Puts the clock at `ticks`; it goes on from there.
    void set(std::uint64_t ticks);
    // Moves the clock by `seconds` (negative: back); a move before year 1 stops at 0.
    void advance(double seconds);

private:
    std::uint64_t source() const;

    const GameClock* runClock_ = nullptr;
    bool system_ = false;
    // now() = source() + offset_, wrapping as unsigned arithmetic does.
    std::uint64_t offset_ = kFixedStart;
};

// The machine's local date and time in ticks.
std::uint64_t systemLocalTicks();

// A tick count written as decimal digits only (no sign, no separators); anything else,
// an empty text included, is no count.
std::optional<std::uint64_t> parseTicks(std::string_view text);

}  // namespace platform
