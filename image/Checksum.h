#pragma once
// The image checksum: a wrapping 16-bit sum of little-endian words, byte 0 taken as its low nibble.

#include <cstdint>
#include <optional>
#include <span>

#include "image/Layout.h"

namespace tessera {

// Extended when bits 4-7 of byte 0 hold the marker 4 (byte 0 in 64..79), else compact.
Layout LayoutOf(std::span<const std::uint8_t> bytes);

// Sum over the layout's summed length with byte 0 masked to its low nibble. Never looks at the
// marker. The image must hold at least SummedLength(layout) bytes.
std::uint16_t ComputeChecksum(std::span<const std::uint8_t> image, Layout layout);

// Stores ComputeChecksum little-endian at offset L.
void UpdateChecksum(std::span<std::uint8_t> image, Layout layout);

// The word stored at offset L.
std::uint16_t StoredChecksum(std::span<const std::uint8_t> image, Layout layout);

bool ChecksumMatches(std::span<const std::uint8_t> image, Layout layout);

// Layout taken from the buffer's own marker. With the marker: 11768 bytes, byte 0 masked.
// Without it: 10372 bytes, byte 0 summed whole. Returns nothing when the buffer is shorter than
// the length the marker asks for, so a caller's comparison fails instead of reading past the end.
std::optional<std::uint16_t> ChecksumByMarker(std::span<const std::uint8_t> buffer);

// True when the checksum by marker exists and equals the word stored at `storedOffset`.
bool ChecksumByMarkerMatches(std::span<const std::uint8_t> buffer, std::size_t storedOffset);

}  // namespace tessera
