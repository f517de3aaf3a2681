#include "image/Conversion.h"

#include <algorithm>
#include <span>

#include "image/Checksum.h"

namespace tessera {
namespace {

struct BlockCopy {
    std::size_t destination;
    std::size_t length;
    std::size_t source;
};

// Region shared by both layouts' bytes 33..3907 (compact) / 37..3911 (extended): opaque bytes,
// kind bytes, more opaque bytes and the whole entry table.
inline constexpr std::size_t kCompactMiddleStart = 33;
inline constexpr std::size_t kExtendedMiddleStart = 37;
inline constexpr std::size_t kMiddleLength = 3875;

inline constexpr BlockCopy kCompactToExtendedBlocks[] = {
    {3912, 1856, 3908},  // C records 0-7 to E records 0-7
    {5768, 1856, 3908},  // C records 0-7 to E records 8-15
    {840, 768, 68},      // C entries 0-1 to E entries 2-3
    {7624, 1856, 5764},  // C records 8-15 to E records 16-23
    {1608, 768, 836},    // C entries 2-3 to E entries 4-5
};

inline constexpr BlockCopy kExtendedToCompactBlocks[] = {
    {3908, 1856, 3912},  // E records 0-7 to C records 0-7
    {5764, 1856, 7624},  // E records 16-23 to C records 8-15
    {836, 768, 1608},    // E entries 4-5 to C entries 2-3
    {7620, 232, 9480},   // E record 24 to C record 16
    {1604, 384, 2376},   // E entry 6 to C entry 4
    {7852, 232, 9480},   // E record 24 to C record 17
    {1988, 384, 2376},   // E entry 6 to C entry 5
    {8084, 464, 9712},   // E records 25-26 to C records 18-19
    {2372, 768, 2760},   // E entries 7-8 to C entries 6-7
    {8548, 232, 10176},  // E record 27 to C record 20
    {3140, 384, 3528},   // E entry 9 to C entry 8
    {8780, 232, 10176},  // E record 27 to C record 21
};

// The import keeps only the record copies; its compact entries stay as the middle copy left them.
inline constexpr BlockCopy kImportBlocks[] = {
    {3908, 1856, 3912}, {5764, 1856, 7624}, {7620, 232, 9480},  {7852, 232, 9480},
    {8084, 464, 9712},  {8548, 232, 10176}, {8780, 232, 10176},
};

// Extended kinds 6..9 are always these, whatever the compact kinds were.
inline constexpr std::uint8_t kFixedExtendedKinds[] = {0, 2, 2, 30};
inline constexpr std::uint8_t kKindSelectFirst = 0;  // s1: first of entries 4..7 with this kind
inline constexpr std::uint8_t kKindSelectPair = 2;   // s2 (upward) and s3 (downward)
inline constexpr std::uint8_t kKindLegacy = 23;      // becomes kKindLegacyTo in compact kinds 0, 1
inline constexpr std::uint8_t kKindLegacyTo = 20;
inline constexpr std::size_t kRenumberFirstEntry = 2;
inline constexpr std::size_t kRenumberLastEntry = 8;

void Copy(std::span<std::uint8_t> to, std::span<const std::uint8_t> from,
          std::span<const BlockCopy> blocks) {
    for (const BlockCopy& block : blocks) {
        std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(block.source), block.length,
                    to.begin() + static_cast<std::ptrdiff_t>(block.destination));
    }
}

void CopyRange(std::span<std::uint8_t> to, std::size_t destination,
               std::span<const std::uint8_t> from, std::size_t source, std::size_t length) {
    const BlockCopy block{destination, length, source};
    Copy(to, from, std::span(&block, 1));
}

bool IsDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

std::uint8_t DigitFor(std::size_t entry) {
    return static_cast<std::uint8_t>('1' + entry);
}

// Rewrites the first digit of each label of entries 2..8 to the entry's number counted from 1.
// With `splitTen`, a "10" becomes a space and the new digit.
void RenumberLabels(std::span<std::uint8_t> image, const LayoutOffsets& layout, bool splitTen) {
    for (std::size_t s = kRenumberFirstEntry; s <= kRenumberLastEntry; ++s) {
        for (std::size_t m = 0; m < kSubBlockCount; ++m) {
            const std::size_t label = layout.entry(s) + kSubBlockLength * m;
            for (std::size_t p = 0; p < kLabelLength; ++p) {
                if (!IsDigit(image[label + p])) {
                    continue;
                }
                if (splitTen && p + 1 < kLabelLength && image[label + p + 1] == '0') {
                    image[label + p] = ' ';
                    ++p;
                }
                image[label + p] = DigitFor(s);
                break;
            }
        }
    }
}

// Steps shared by both compact-building maps: header, groups, middle region and kind bytes.
void CompactHeadFromExtended(const ExtendedImage& e, CompactImage& c) {
    CopyRange(c, 0, e, 0, kHeaderLength);
    for (std::size_t g = 0; g < kGroupCount; ++g) {
        const std::size_t cg = kCompact.group(g);
        const std::size_t eg = kExtended.group(g);
        c[cg] = e[eg + 2];
        c[cg + 1] = e[eg + 2];
        c[cg + 2] = e[eg + 3];
        c[cg + 3] = e[eg + 4];
    }
    CopyRange(c, kCompactMiddleStart, e, kExtendedMiddleStart, kMiddleLength);

    const auto ck = [](std::size_t k) { return kCompact.kind(k); };
    const auto ek = [](std::size_t k) { return kExtended.kind(k); };
    for (std::size_t k = 0; k < 2; ++k) {
        if (c[ck(k)] == kKindLegacy) {
            c[ck(k)] = kKindLegacyTo;
        }
    }
    c[ck(2)] = e[ek(4)];
    c[ck(3)] = e[ek(5)];
    c[ck(4)] = e[ek(6)];
    c[ck(5)] = e[ek(6)];
    c[62] = 0;  // opaque bytes the compact layout always clears
    c[63] = 0;
    c[ck(6)] = e[ek(7)];
    c[ck(7)] = e[ek(8)];
    c[ck(8)] = e[ek(9)];
    c[ck(9)] = e[ek(9)];
}

void CopyOutputArea(std::span<std::uint8_t> to, const LayoutOffsets& toLayout,
                    std::span<const std::uint8_t> from, const LayoutOffsets& fromLayout) {
    CopyRange(to, toLayout.outputArea, from, fromLayout.outputArea, kOutputAreaLength);
}

}  // namespace

EntrySelection SelectCompactEntries(const CompactImage& compact) {
    const auto kind = [&](std::size_t k) { return compact[kCompact.kind(k)]; };
    EntrySelection selection{4, 6, 7};
    for (std::size_t k = 4; k <= 7; ++k) {
        if (kind(k) == kKindSelectFirst) {
            selection.s1 = k;
            break;
        }
    }
    for (std::size_t k = 4; k <= 7; ++k) {
        if (kind(k) == kKindSelectPair) {
            selection.s2 = k;
            break;
        }
    }
    for (std::size_t k = 7; k >= 4; --k) {
        if (kind(k) == kKindSelectPair) {
            selection.s3 = k;
            break;
        }
    }
    return selection;
}

void CompactToExtended(const CompactImage& c, ExtendedImage& e) {
    CopyRange(e, 0, c, 0, kHeaderLength);
    for (std::size_t g = 0; g < kGroupCount; ++g) {
        const std::size_t cg = kCompact.group(g);
        const std::size_t eg = kExtended.group(g);
        e[eg] = c[cg];
        e[eg + 1] = c[cg];
        e[eg + 2] = c[cg];
        e[eg + 3] = c[cg + 2];
        e[eg + 4] = c[cg + 3];
    }
    CopyRange(e, kExtendedMiddleStart, c, kCompactMiddleStart, kMiddleLength);

    for (std::size_t k = 0; k < 4; ++k) {
        e[kExtended.kind(2 + k)] = c[kCompact.kind(k)];
    }
    for (std::size_t k = 0; k < std::size(kFixedExtendedKinds); ++k) {
        e[kExtended.kind(6 + k)] = kFixedExtendedKinds[k];
    }

    Copy(e, c, kCompactToExtendedBlocks);

    const EntrySelection selection = SelectCompactEntries(c);
    const std::size_t chosen[] = {selection.s1, selection.s2, selection.s3};
    for (std::size_t i = 0; i < 3; ++i) {
        CopyRange(e, kExtended.record(24 + i), c, kCompact.record(12 + chosen[i]), kRecordLength);
        CopyRange(e, kExtended.entry(6 + i), c, kCompact.entry(chosen[i]), kEntryLength);
    }
    CopyRange(e, kExtended.record(27), c, kCompact.record(21), kRecordLength);

    RenumberLabels(e, kExtended, false);
    CopyOutputArea(e, kExtended, c, kCompact);
    e[0] = static_cast<std::uint8_t>(e[0] | kExtendedMarker);
    UpdateChecksum(e, Layout::Extended);
}

void ExtendedToCompact(const ExtendedImage& e, CompactImage& c) {
    CompactHeadFromExtended(e, c);
    Copy(c, e, kExtendedToCompactBlocks);
    RenumberLabels(c, kCompact, true);
    CopyOutputArea(c, kCompact, e, kExtended);
    UpdateChecksum(c, Layout::Compact);
}

void ExtendedToCompactForImport(const ExtendedImage& e, CompactImage& c) {
    c.fill(0);
    CompactHeadFromExtended(e, c);
    Copy(c, e, kImportBlocks);
    CopyOutputArea(c, kCompact, e, kExtended);
}

}  // namespace tessera
