/*
 * Computes and checks the image checksum. SumWords adds the little-endian 16-bit words of the
 * first L bytes, with byte 0 supplied by the caller, and the public functions choose L and that
 * byte. ComputeChecksum always masks byte 0 to its low nibble, UpdateChecksum writes its result at
 * offset L, and ChecksumMatches compares the two. ChecksumByMarker takes the layout from byte 0's
 * own marker and returns nothing for a buffer that is too short.
 */
#include "image/Checksum.h"

#include <cassert>

#include "common/Bytes.h"

namespace tessera {
namespace {

// Returns the low 16 bits of the sum of the words in bytes[0, length), with firstByte standing in
// for byte 0. The 64-bit accumulator cannot overflow, since at most 5884 words of at most 65535
// each are added.
std::uint16_t SumWords(std::span<const std::uint8_t> bytes, std::size_t length,
                       std::uint8_t firstByte) {
    // Word 0 is handled apart so byte 0 can be replaced without touching the buffer.
    std::uint64_t sum =
        static_cast<std::uint64_t>(firstByte) | (static_cast<std::uint64_t>(bytes[1]) << 8);
    std::size_t offset = 2;
    // Adds single words until the offset is a multiple of 8 (2, 4, 6, then 8), so the block loop
    // starts at offset 8.
    for (; offset + 1 < length && offset % 8 != 0; offset += 2) {
        sum += readU16le(bytes, offset);
    }
    // Four words per step: the sum wraps at 16 bits anyway, so the order of additions is free.
    for (; offset + 8 <= length; offset += 8) {
        const std::uint64_t words = readU64le(bytes, offset);
        sum += (words & 0xFFFFu) + ((words >> 16) & 0xFFFFu) + ((words >> 32) & 0xFFFFu) +
               (words >> 48);
    }
    // Adds the words left after the last full block. An odd final byte would be skipped, though
    // both summed lengths are even.
    for (; offset + 1 < length; offset += 2) {
        sum += readU16le(bytes, offset);
    }
    return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

}  // namespace

Layout LayoutOf(std::span<const std::uint8_t> bytes) {
    return (bytes[0] & kMarkerMask) == kExtendedMarker ? Layout::Extended : Layout::Compact;
}

std::uint16_t ComputeChecksum(std::span<const std::uint8_t> image, Layout layout) {
    const std::size_t length = SummedLength(layout);
    assert(image.size() >= length);
    return SumWords(image, length, static_cast<std::uint8_t>(image[0] & kLowNibbleMask));
}

void UpdateChecksum(std::span<std::uint8_t> image, Layout layout) {
    writeU16le(image, SummedLength(layout), ComputeChecksum(image, layout));
}

std::uint16_t StoredChecksum(std::span<const std::uint8_t> image, Layout layout) {
    return readU16le(image, SummedLength(layout));
}

bool ChecksumMatches(std::span<const std::uint8_t> image, Layout layout) {
    return ComputeChecksum(image, layout) == StoredChecksum(image, layout);
}

std::optional<std::uint16_t> ChecksumByMarker(std::span<const std::uint8_t> buffer) {
    if (buffer.empty()) {
        return std::nullopt;
    }
    const bool marked = LayoutOf(buffer) == Layout::Extended;
    const std::size_t length = SummedLength(marked ? Layout::Extended : Layout::Compact);
    if (buffer.size() < length) {
        return std::nullopt;
    }
    // Unlike ComputeChecksum, an unmarked byte 0 such as 0x23 is summed whole, so the two results
    // differ for it.
    const auto first = marked ? static_cast<std::uint8_t>(buffer[0] & kLowNibbleMask) : buffer[0];
    return SumWords(buffer, length, first);
}

bool ChecksumByMarkerMatches(std::span<const std::uint8_t> buffer, std::size_t storedOffset) {
    const auto computed = ChecksumByMarker(buffer);
    return computed.has_value() && storedOffset + 2 <= buffer.size() &&
           *computed == readU16le(buffer, storedOffset);
}

}  // namespace tessera
