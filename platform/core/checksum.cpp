/*
 * Both checks take bytes one at a time: the CRC through a table built on the first call, the
 * digest through state kept between calls.
 */
#include "platform/core/checksum.h"

#include <array>

namespace platform {

std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Digest64::add(std::string_view bytes) {
    for (char ch : bytes) {
        // Pieces join without a boundary, so adding "ab" and then "c" gives the same value as
        // "abc".
        state_ ^= static_cast<unsigned char>(ch);
        state_ *= 0x100000001b3ull;
    }
}

}  // namespace platform
