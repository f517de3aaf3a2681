#pragma once
// The two configuration image layouts, region by region, as named offsets.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessera {

enum class Layout { Compact, Extended };

inline constexpr std::size_t kCompactSize = 10376;   // Alder, Birch, Cedar
inline constexpr std::size_t kExtendedSize = 11772;  // Damson

using CompactImage = std::array<std::uint8_t, kCompactSize>;
using ExtendedImage = std::array<std::uint8_t, kExtendedSize>;

// Bits 4-7 of byte 0: the editor's own note of which layout a configuration came from.
inline constexpr std::uint8_t kMarkerMask = 0xF0;
inline constexpr std::uint8_t kLowNibbleMask = 0x0F;
inline constexpr std::uint8_t kExtendedMarker = 0x40;

// Either layout ends with the checksum word and two opaque tail bytes.
inline constexpr std::size_t kChecksumFromEnd = 4;

inline constexpr std::size_t kOutputModeOffset = 4;  // 0: all outputs copy output 0
inline constexpr std::size_t kHeaderLength = 17;     // bytes 0..16, same in both layouts
inline constexpr std::size_t kGroupCount = 4;
inline constexpr std::size_t kEntryCount = 10;
inline constexpr std::size_t kEntryLength = 384;
inline constexpr std::size_t kSubBlockCount = 4;
inline constexpr std::size_t kSubBlockLength = 96;
inline constexpr std::size_t kLabelLength = 7;  // label bytes at the start of each sub-block
inline constexpr std::size_t kRecordLength = 232;
inline constexpr std::size_t kOutputAreaLength = 1360;
inline constexpr std::size_t kOutputRecordLength = 48;
inline constexpr std::size_t kOutputsPerArray = 8;
inline constexpr std::size_t kOutputArrayBOffset = 384;  // within the output area

// Offsets of one layout. Every region the editor touches individually is named here.
struct LayoutOffsets {
    std::size_t groupBlock;   // 4 groups
    std::size_t groupLength;  // bytes per group
    std::size_t kindBytes;    // entry kind bytes, entry k at kindBytes + k
    std::size_t entryTable;   // 10 entry blocks of 384 bytes
    std::size_t recordArea;   // records of 232 bytes
    std::size_t recordCount;
    std::size_t outputArea;  // output array A, then B, then opaque bytes
    std::size_t checksum;    // = summed length L
    std::size_t size;

    constexpr std::size_t entry(std::size_t k) const { return entryTable + kEntryLength * k; }
    constexpr std::size_t record(std::size_t j) const { return recordArea + kRecordLength * j; }
    constexpr std::size_t kind(std::size_t k) const { return kindBytes + k; }
    constexpr std::size_t group(std::size_t g) const { return groupBlock + groupLength * g; }
    constexpr std::size_t outputA(std::size_t k) const {
        return outputArea + kOutputRecordLength * k;
    }
    constexpr std::size_t outputB(std::size_t k) const {
        return outputArea + kOutputArrayBOffset + kOutputRecordLength * k;
    }
};

inline constexpr LayoutOffsets kCompact{
    .groupBlock = 17,
    .groupLength = 4,
    .kindBytes = 48,
    .entryTable = 68,
    .recordArea = 3908,
    .recordCount = 22,
    .outputArea = 9012,
    .checksum = kCompactSize - kChecksumFromEnd,
    .size = kCompactSize,
};

inline constexpr LayoutOffsets kExtended{
    .groupBlock = 17,
    .groupLength = 5,
    .kindBytes = 52,
    .entryTable = 72,
    .recordArea = 3912,
    .recordCount = 28,
    .outputArea = 10408,
    .checksum = kExtendedSize - kChecksumFromEnd,
    .size = kExtendedSize,
};

constexpr const LayoutOffsets& OffsetsOf(Layout layout) {
    return layout == Layout::Extended ? kExtended : kCompact;
}

// Summed length L: the checksum word sits at L, followed by two opaque tail bytes.
constexpr std::size_t SummedLength(Layout layout) {
    return OffsetsOf(layout).checksum;
}
constexpr std::size_t ImageSize(Layout layout) {
    return OffsetsOf(layout).size;
}

static_assert(kCompact.record(kCompact.recordCount) == kCompact.outputArea);
static_assert(kExtended.record(kExtended.recordCount) == kExtended.outputArea);
static_assert(kCompact.entry(kEntryCount) == kCompact.recordArea);
static_assert(kExtended.entry(kEntryCount) == kExtended.recordArea);
static_assert(kCompact.outputArea + kOutputAreaLength == kCompact.checksum);
static_assert(kExtended.outputArea + kOutputAreaLength == kExtended.checksum);
static_assert(kCompact.checksum == 10372 && kExtended.checksum == 11768);
static_assert(kCompact.outputB(0) == 9396 && kExtended.outputB(0) == 10792);
static_assert(kExtendedSize - kCompactSize == 1396);

}  // namespace tessera
