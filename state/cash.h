#pragma once
// The player's cash changes only through here: a reward on a balance near the top of
// the 32-bit range stops at the top instead of wrapping to a debt, and no change takes
// the balance below 0. Every amount the player reads is written by `cashText`.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace state {

inline constexpr std::int32_t kMaxCash = INT32_MAX;

// The balance after adding `change` (negative for a purchase) to `cash`.
inline std::int32_t cashAfter(std::int32_t cash, std::int64_t change) {
    const std::int64_t sum = std::clamp<std::int64_t>(change, -std::int64_t(kMaxCash) - 1, kMaxCash) + cash;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kMaxCash));
}

// An amount as every screen shows it: a dollar sign and the figures grouped in
// thousands, "$60,000", so a price, a balance and a reward read alike.
inline std::string cashText(std::int64_t amount) {
    const bool negative = amount < 0;
    const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    std::string digits = std::to_string(magnitude);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return (negative ? "-$" : "$") + digits;
}

}  // namespace state
