/*
 * Builds deterministic sample images. A linear congruential generator seeded from `seed` fills
 * every byte. Fixed fields are then overwritten: byte 0's high nibble, the mode byte, the entry
 * kinds and labels, and the timings in both output arrays. The checksum is recomputed last so that
 * it covers the final bytes. The extended samples are converted from the compact sample, so both
 * carry the same content.
 */
#include "image/SampleImage.h"

#include <cstdio>

#include "common/Bytes.h"
#include "image/Checksum.h"
#include "image/Conversion.h"
#include "image/OutputRecord.h"

namespace tessera {
namespace {

struct Timing {
    std::uint16_t activePixels;
    std::uint16_t activeLines;
    std::uint16_t rate;  // hundredths of a hertz
    std::uint16_t totalPixels;
    std::uint16_t totalLines;
    std::uint32_t pixelClock;
};

inline constexpr Timing kTimings[kOutputsPerArray] = {
    {1920, 1080, 6000, 2200, 1125, 148500000}, {1280, 720, 6000, 1650, 750, 74250000},
    {720, 480, 5994, 858, 525, 27000000},      {1024, 768, 6000, 1344, 806, 65000000},
    {1280, 1024, 6002, 1688, 1066, 108000000}, {800, 600, 6032, 1056, 628, 40000000},
    {1920, 1080, 5000, 2640, 1125, 148500000}, {640, 480, 5994, 800, 525, 25175000},
};

void WriteTiming(CompactImage& image, std::size_t record, const Timing& t) {
    namespace rec = output_record;
    writeU16le(image, record + rec::kActivePixels, t.activePixels);
    writeU16le(image, record + rec::kActiveLines, t.activeLines);
    writeU16le(image, record + rec::kVerticalRate, t.rate);
    writeU16le(image, record + rec::kTotalPixels, t.totalPixels);
    writeU16le(image, record + rec::kTotalLines, t.totalLines);
    writeU32le(image, record + rec::kPixelClock, t.pixelClock);
}

}  // namespace

CompactImage MakeSampleCompactImage(std::uint32_t seed) {
    CompactImage image{};
    // The seed is multiplied before use so that small seeds give differing starting states. All
    // this arithmetic wraps modulo 2^32.
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (auto& byte : image) {
        state = state * 1103515245u + 12345u;
        // Only the top byte of the state is kept, because the low bits of a power-of-two-modulus
        // generator repeat with short periods.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    image[0] &= kLowNibbleMask;
    image[kOutputModeOffset] = 1;  // independent outputs
    const std::uint8_t kinds[kEntryCount] = {20, 20, 0, 2, 0, 0, 2, 2, 30, 30};
    for (std::size_t k = 0; k < kEntryCount; ++k) {
        image[kCompact.kind(k)] = kinds[k];
        for (std::size_t m = 0; m < kSubBlockCount; ++m) {
            char label[kLabelLength + 1];
            // Entry k is labelled "Win " followed by k+1, left-aligned and padded with spaces.
            // snprintf cuts the label to kLabelLength characters, and only those characters are
            // copied, not the terminator.
            std::snprintf(label, sizeof label, "Win %-3zu", k + 1);
            // Every sub-block of the entry gets the same label at its start.
            const std::size_t at = kCompact.entry(k) + kSubBlockLength * m;
            for (std::size_t p = 0; p < kLabelLength; ++p) {
                image[at + p] = static_cast<std::uint8_t>(label[p]);
            }
        }
    }
    // Output k's records in arrays A and B get the same timing row, so a summary lists the table
    // rows in order.
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        WriteTiming(image, kCompact.outputA(k), kTimings[k]);
        WriteTiming(image, kCompact.outputB(k), kTimings[k]);
    }
    // Must come after every write above, or the image would fail its own checksum check.
    UpdateChecksum(image, Layout::Compact);
    return image;
}

ExtendedImage MakeSampleExtendedImage(std::uint32_t seed) {
    ExtendedImage image{};
    CompactToExtended(MakeSampleCompactImage(seed), image);
    // Clears byte 0's high nibble of the converted image as well, giving the form a processor
    // holds.
    image[0] &= kLowNibbleMask;
    return image;
}

ExtendedImage MakeSampleExtendedFile(std::uint32_t seed) {
    ExtendedImage image = MakeSampleExtendedImage(seed);
    // The marker never enters the checksum: the image stays valid.
    image[0] = static_cast<std::uint8_t>(image[0] | kExtendedMarker);
    return image;
}

}  // namespace tessera
