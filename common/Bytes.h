/*
 * Assembles each value from single bytes by shifts, so the result does not depend on the host's
 * byte order. The signed forms reuse the unsigned ones through two's-complement conversion.
 * Callers must keep offset plus the field's width within the span.
 */
#pragma once
// Little-endian field access on image bytes. Every multi-byte image field is little-endian.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tessera {

inline std::uint16_t readU16le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::int16_t readI16le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // 0xFFFE becomes -2.
    return static_cast<std::int16_t>(readU16le(bytes, offset));
}

inline std::uint32_t readU32le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Each byte is widened before shifting, so a top byte of 0x80 or more is not shifted into an
    // int's sign bit.
    return static_cast<std::uint32_t>(bytes[offset]) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// Eight bytes as one little-endian value, in a single load on little-endian machines.
inline std::uint64_t readU64le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint64_t value = 0;
    // memcpy has no alignment requirement, and it reads the eight bytes without the span's
    // indexing.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        value = __builtin_bswap64(value);
    }
    return value;
}

inline void writeU16le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void writeI16le(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value) {
    writeU16le(bytes, offset, static_cast<std::uint16_t>(value));
}

inline void writeU32le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Byte i takes bits 8i to 8i+7, so 0x11223344 is stored as 44 33 22 11.
        bytes[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu);
    }
}

}  // namespace tessera
