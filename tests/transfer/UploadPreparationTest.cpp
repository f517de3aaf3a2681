/*
 * Checks AdjustCompactForModel, which rewrites a compact image in place for the processor model it
 * is about to be sent to. Each test builds a sample image, plants output timings with SetTiming,
 * keeps a copy, runs the adjustment and compares the result with the copy. A Cedar image stays
 * unchanged and a Birch image changes only in bytes 52..55. An Alder image has each output that
 * passes its line or clock limit replaced or rescaled, with every other byte left as it was.
 */
#include <gtest/gtest.h>

#include "common/Bytes.h"
#include "device/Protocol.h"
#include "image/OutputRecord.h"
#include "image/SampleImage.h"
#include "transfer/UploadPreparation.h"

namespace tessera {
namespace {

namespace rec = output_record;

// One output's timing as SetTiming writes it; tests usually give only lines and clock, so the rest
// defaults to 1280 active of 2200 total pixels with timing2 at -101.
struct Timing {
    std::uint16_t lines;
    std::uint32_t clock;
    std::uint16_t totalPixels = 2200;
    std::uint16_t activePixels = 1280;
    std::int16_t timing2 = -101;
};

// Writes the five fields little-endian at their offsets inside the output record that starts at
// `record`; the record's other bytes keep the sample's values.
void SetTiming(CompactImage& image, std::size_t record, const Timing& t) {
    writeU16le(image, record + rec::kActiveLines, t.lines);
    writeU32le(image, record + rec::kPixelClock, t.clock);
    writeU16le(image, record + rec::kTotalPixels, t.totalPixels);
    writeU16le(image, record + rec::kActivePixels, t.activePixels);
    writeI16le(image, record + rec::kTiming2, t.timing2);
}

// Compares the kOutputRecordLength bytes starting at `record` in both images; record plus that
// length must lie within both.
bool SameRecord(const CompactImage& a, const CompactImage& b, std::size_t record) {
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(record),
                      a.begin() + static_cast<std::ptrdiff_t>(record + kOutputRecordLength),
                      b.begin() + static_cast<std::ptrdiff_t>(record));
}

TEST(UploadPreparation, CedarIsSentAsItIs) {
    CompactImage image = MakeSampleCompactImage(3);
    const CompactImage before = image;
    AdjustCompactForModel(image, protocol::kModelCedar);
    EXPECT_EQ(image, before);
}

// Output A0 gets 1080 lines, which Alder would replace, yet Birch must change only bytes 52..55.
TEST(UploadPreparation, BirchGetsFixedKindsAndUntouchedOutputs) {
    CompactImage image = MakeSampleCompactImage(3);
    SetTiming(image, kCompact.outputA(0), {1080, 148500000});
    const CompactImage before = image;
    AdjustCompactForModel(image, protocol::kModelBirch);
    EXPECT_EQ(image[52], 0);
    EXPECT_EQ(image[53], 0);
    EXPECT_EQ(image[54], 2);
    EXPECT_EQ(image[55], 2);
    // Putting the four bytes back must give the whole original, proving no other byte moved.
    image[52] = before[52];
    image[53] = before[53];
    image[54] = before[54];
    image[55] = before[55];
    EXPECT_EQ(image, before);
}

TEST(UploadPreparation, AlderReplacesAndRescalesOutputsBeyondItsLimits) {
    CompactImage image = MakeSampleCompactImage(5);
    SetTiming(image, kCompact.outputA(0), {1080, 74250000});  // too many lines
    SetTiming(image, kCompact.outputB(1), {600, 108000001});  // clock just too fast
    // The same 720-line, 148.5 MHz timing is rescaled on output A2 but replaced on output B2, so
    // the outcome depends on which output holds it.
    SetTiming(image, kCompact.outputA(2), {720, 148500000});  // rescaled
    SetTiming(image, kCompact.outputB(2), {720, 148500000});  // replaced instead
    SetTiming(image, kCompact.outputA(3), {800, 108000000});  // both limits are strict
    SetTiming(image, kCompact.outputB(3), {800, 108000000});
    SetTiming(image, kCompact.outputA(4), {0x8100, 27000000});  // whole word compared
    SetTiming(image, kCompact.outputA(5), {720, 3000000000u});  // above 2^31 Hz
    const CompactImage before = image;
    AdjustCompactForModel(image, protocol::kModelAlder);

    // A0 was over the line limit, so it takes output A's fixed replacement timing; B1 below shows
    // that output B's replacement differs (720 of 858 pixels at 27 MHz).
    const std::size_t a0 = kCompact.outputA(0);
    EXPECT_EQ(readU16le(image, a0 + rec::kActiveLines), 480);
    EXPECT_EQ(readU16le(image, a0 + rec::kTotalLines), 525);
    EXPECT_EQ(readU16le(image, a0 + rec::kVerticalRate), 5994);
    EXPECT_EQ(readU16le(image, a0 + rec::kActivePixels), 2880);
    EXPECT_EQ(readU16le(image, a0 + rec::kTotalPixels), 3432);
    EXPECT_EQ(readU32le(image, a0 + rec::kPixelClock), 108000000u);
    EXPECT_EQ(readU16le(image, a0 + rec::kWord32), 480);
    EXPECT_EQ(image[a0 + rec::kByte11], 178);
    // Bytes 26, 27 and 36..47 are not part of the fixed timing.
    EXPECT_EQ(image[a0 + 26], before[a0 + 26]);
    EXPECT_EQ(image[a0 + 27], before[a0 + 27]);
    for (std::size_t i = 36; i < kOutputRecordLength; ++i) {
        EXPECT_EQ(image[a0 + i], before[a0 + i]) << i;
    }

    const std::size_t b1 = kCompact.outputB(1);
    EXPECT_EQ(readU16le(image, b1 + rec::kActivePixels), 720);
    EXPECT_EQ(readU16le(image, b1 + rec::kTotalPixels), 858);
    EXPECT_EQ(readU32le(image, b1 + rec::kPixelClock), 27000000u);
    EXPECT_EQ(readU16le(image, b1 + rec::kWord32), 20800);

    // Rescaling sets the clock to 108 MHz and scales pixel values by 108/148.5, dropping the
    // fraction: 2200 becomes exactly 1600, and 1280 gives 930.9, kept as 930.
    const std::size_t a2 = kCompact.outputA(2);
    EXPECT_EQ(readU16le(image, a2 + rec::kTotalPixels), 1600);
    EXPECT_EQ(readU16le(image, a2 + rec::kActivePixels), 930);
    EXPECT_EQ(readI16le(image, a2 + rec::kTiming2), -73);  // -101 * 108 / 148.5 = -73.45
    EXPECT_EQ(readU32le(image, a2 + rec::kPixelClock), 108000000u);
    EXPECT_EQ(readU16le(image, kCompact.outputB(2) + rec::kTotalPixels), 858);

    EXPECT_TRUE(SameRecord(image, before, kCompact.outputA(3)));
    EXPECT_TRUE(SameRecord(image, before, kCompact.outputB(3)));
    // 0x8100 read as a whole 16-bit word is far over the limit, so A4 is replaced; its low byte
    // alone, 0x00, would have passed.
    EXPECT_EQ(readU16le(image, kCompact.outputA(4) + rec::kActiveLines), 480);

    const std::size_t a5 = kCompact.outputA(5);
    EXPECT_EQ(readU16le(image, a5 + rec::kTotalPixels), 79);  // 2200 * 108e6 / 3e9 = 79.2
    EXPECT_EQ(readU32le(image, a5 + rec::kPixelClock), 108000000u);

    // Outputs within the limits and everything outside the output area are left alone.
    EXPECT_TRUE(SameRecord(image, before, kCompact.outputA(7)));
    EXPECT_TRUE(SameRecord(image, before, kCompact.outputB(7)));
    EXPECT_TRUE(std::equal(image.begin() + 56, image.begin() + 9012, before.begin() + 56));
}

}  // namespace
}  // namespace tessera
