#pragma once
// The player's cash changes only through here: a reward on a balance near the top of
// the 32-bit range stops at the top instead of wrapping to a debt, and no change takes
// the balance below 0.
#include <algorithm>
#include <cstdint>

namespace state {

inline constexpr std::int32_t kMaxCash = INT32_MAX;

// The balance after adding `change` (negative for a purchase) to `cash`.
inline std::int32_t cashAfter(std::int32_t cash, std::int64_t change) {
    const std::int64_t sum = std::clamp<std::int64_t>(change, -std::int64_t(kMaxCash) - 1, kMaxCash) + cash;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kMaxCash));
}

}  // namespace state
