#pragma once
// Checks over bytes: CRC-32 notices a changed byte in a file the game wrote (the store,
// a run), and a 64-bit FNV-1a digest names what a set of files held (the content a run
// was driven on).
#include <cstdint>
#include <string_view>

namespace platform {

// CRC-32 (IEEE 802.3, as zlib computes it).
std::uint32_t crc32(std::string_view bytes);

// FNV-1a over 64 bits, fed piece by piece.
class Digest64 {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0xcbf29ce484222325ull;
};

}  // namespace platform
