#pragma once
// Deterministic filler bytes and a longhand checksum for the image tests.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessera::test {

// Bytes that differ from place to place and from seed to seed, so a misplaced copy shows.
inline void FillPattern(std::span<std::uint8_t> bytes, std::uint32_t seed) {
    std::uint32_t state = seed * 0x9E3779B9u + 0x7F4A7C15u;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
}

// The checksum written out longhand: little-endian words, byte 0 without its marker bits.
inline std::uint16_t ReferenceSum(std::span<const std::uint8_t> image, std::size_t summed) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < summed; i += 2) {
        const unsigned low = i == 0 ? (image[0] & 0x0Fu) : image[i];
        sum = (sum + low + 256u * image[i + 1]) % 65536u;
    }
    return static_cast<std::uint16_t>(sum);
}

}  // namespace tessera::test
