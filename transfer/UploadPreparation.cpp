/*
 * Changes a compact image, before upload, to what a given model accepts. For Alder and Birch the
 * kind bytes of entries 4..7 are overwritten from kUploadKinds. For Alder the output records then
 * get three passes: array A records over 800 active lines, and array B records over 800 lines or
 * 108 MHz, get fixed timings. Array A records still above 108 MHz are then rescaled to it.
 */
#include "transfer/UploadPreparation.h"

#include <cstdint>
#include <span>

#include "common/Bytes.h"
#include "device/Protocol.h"
#include "image/OutputRecord.h"

namespace tessera {
namespace {

namespace rec = output_record;

// Entry 4 + i gets kUploadKinds[i], so entries 4 and 5 get 0 and entries 6 and 7 get 2.
inline constexpr std::uint8_t kUploadKinds[] = {0, 0, 2, 2};  // entries 4..7
inline constexpr std::size_t kFirstAdjustedEntry = 4;
inline constexpr std::uint16_t kMaxActiveLines = 800;
inline constexpr std::uint32_t kMaxPixelClock = 108000000;

// The fixed timing that replaces an output the Alder cannot show. Record bytes 26, 27 and 36..47
// are left as they were.
struct FixedTiming {
    std::uint16_t timing8;
    std::uint16_t activePixels;
    std::uint16_t totalPixels;
    std::uint16_t timing24;
    std::uint32_t pixelClock;
    std::uint16_t word32;
    std::uint16_t word34;
};

// Array A's fixed clock equals kMaxPixelClock rather than exceeding it, so a record just replaced
// is not rescaled in the last pass; array B's clock is below the limit.
inline constexpr FixedTiming kArrayATiming{255, 2880, 3432, 83, 108000000, 480, 2880};
inline constexpr FixedTiming kArrayBTiming{54, 720, 858, 15, 27000000, 20800, 720};

// Every fixed timing sets 480 active lines, under kMaxActiveLines, so a rewritten record passes
// the lines test afterwards.
void WriteFixedTiming(std::span<std::uint8_t> r, const FixedTiming& t) {
    r[rec::kByte0] = 0;
    r[rec::kByte1] = 0;
    writeI16le(r, rec::kTiming2, 0);
    writeU16le(r, rec::kWord4, 7);
    writeU16le(r, rec::kWord6, 6);
    writeU16le(r, rec::kTiming8, t.timing8);
    r[rec::kByte10] = 0;
    r[rec::kByte11] = 178;
    writeU16le(r, rec::kWord12, 0);
    writeU16le(r, rec::kActiveLines, 480);
    writeU16le(r, rec::kTotalLines, 525);
    writeU16le(r, rec::kVerticalRate, 5994);
    writeU16le(r, rec::kActivePixels, t.activePixels);
    writeU16le(r, rec::kTotalPixels, t.totalPixels);
    writeU16le(r, rec::kTiming24, t.timing24);
    writeU32le(r, rec::kPixelClock, t.pixelClock);
    writeU16le(r, rec::kWord32, t.word32);
    writeU16le(r, rec::kWord34, t.word34);
}

// Keeps each line's duration at a 108 MHz pixel clock. The clock is taken unsigned, so clocks of
// 2^31 Hz and more scale like any other; integer division truncates toward zero.
void RescaleTo108MHz(std::span<std::uint8_t> r) {
    // Only called with a clock above kMaxPixelClock, so the divisor is never zero. Example: 2200
    // total pixels at 148500000 Hz become 2200 × 108000000 / 148500000 = 1600.
    const std::uint64_t clock = readU32le(r, rec::kPixelClock);
    for (const std::size_t field :
         {rec::kTotalPixels, rec::kActivePixels, rec::kTiming8, rec::kTiming24}) {
        const std::uint64_t scaled = readU16le(r, field) * std::uint64_t{kMaxPixelClock} / clock;
        writeU16le(r, field, static_cast<std::uint16_t>(scaled));
    }
    // kTiming2 is signed, so it scales separately: −101 at 150000000 Hz gives −72.72, which is
    // truncated to −72.
    const std::int64_t signedScaled = std::int64_t{readI16le(r, rec::kTiming2)} *
                                      std::int64_t{kMaxPixelClock} /
                                      static_cast<std::int64_t>(clock);
    writeI16le(r, rec::kTiming2, static_cast<std::int16_t>(signedScaled));
    writeU32le(r, rec::kPixelClock, kMaxPixelClock);
}

std::span<std::uint8_t> Record(CompactImage& image, std::size_t offset) {
    return std::span(image).subspan(offset, kOutputRecordLength);
}

void AdjustAlderOutputs(CompactImage& image) {
    const auto lines = [](std::span<std::uint8_t> r) { return readU16le(r, rec::kActiveLines); };
    const auto clock = [](std::span<std::uint8_t> r) { return readU32le(r, rec::kPixelClock); };
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        const auto r = Record(image, kCompact.outputA(k));
        if (lines(r) > kMaxActiveLines) {
            WriteFixedTiming(r, kArrayATiming);
        }
    }
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        const auto r = Record(image, kCompact.outputB(k));
        // Array B is replaced when either limit is exceeded; array A is replaced only on the lines
        // limit.
        if (lines(r) > kMaxActiveLines || clock(r) > kMaxPixelClock) {
            WriteFixedTiming(r, kArrayBTiming);
        }
    }
    // This pass runs after the replacement pass, so it rescales only array A records with 800 or
    // fewer lines but a clock above 108 MHz.
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        const auto r = Record(image, kCompact.outputA(k));
        if (clock(r) > kMaxPixelClock) {
            RescaleTo108MHz(r);
        }
    }
}

}  // namespace

void AdjustCompactForModel(CompactImage& image, int modelCode) {
    // Any other model code leaves the image exactly as given.
    if (modelCode == protocol::kModelAlder || modelCode == protocol::kModelBirch) {
        for (std::size_t i = 0; i < std::size(kUploadKinds); ++i) {
            image[kCompact.kind(kFirstAdjustedEntry + i)] = kUploadKinds[i];
        }
    }
    if (modelCode == protocol::kModelAlder) {
        AdjustAlderOutputs(image);
    }
}

}  // namespace tessera
