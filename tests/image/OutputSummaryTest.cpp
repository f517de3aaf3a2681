/*
 * Checks the text BuildOutputSummary makes from a compact image. The first line names the summary
 * kind, the second comes from mode byte 4, and eight timing entries come from the 48-byte records
 * of output array B, two entries to a line. PutTiming writes only the three fields the summary
 * reads, so every case can set exact pixels, lines and rate for one output.
 */
#include <gtest/gtest.h>

#include <string>

#include "image/Layout.h"
#include "image/OutputSummary.h"
#include "tests/image/ImagePatterns.h"

namespace tessera {
namespace {

// Output array B of a compact image: record k at 9396 + 48k.
void PutTiming(CompactImage& image, std::size_t k, std::uint16_t pixels, std::uint16_t lines,
               std::uint16_t rate) {
    // Record k begins 48 bytes after record k-1, so record 3 begins at 9396 + 144 = 9540.
    const std::size_t record = 9396 + 48 * k;
    // Stores the low byte first, so a rate of 5994 (0x176A) is written as 0x6A then 0x17.
    const auto put = [&](std::size_t at, std::uint16_t value) {
        image[record + at] = static_cast<std::uint8_t>(value & 0xFF);
        image[record + at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    // The three fields do not overlap, so the order of these writes does not matter.
    put(20, pixels);
    put(14, lines);
    put(18, rate);
}

// A zero mode byte selects the same-output text, and it differs by kind. Each entry ends with a
// tab, each pair is joined by a newline, and the text has no trailing newline.
TEST(OutputSummary, AllZeroImageGivesTheExactLocalText) {
    const CompactImage zero{};
    EXPECT_EQ(BuildOutputSummary(zero, SummaryKind::Local),
              "Local Output Info:\n"
              "Same Output Mode (Copying to Out0)\n"
              "0 - 0 x 0 0.00\t1 - 0 x 0 0.00\t\n"
              "2 - 0 x 0 0.00\t3 - 0 x 0 0.00\t\n"
              "4 - 0 x 0 0.00\t5 - 0 x 0 0.00\t\n"
              "6 - 0 x 0 0.00\t7 - 0 x 0 0.00\t");
    EXPECT_EQ(BuildOutputSummary(zero, SummaryKind::Imported),
              "Imported Output Info:\n"
              "Same Output Mode (Using Output 0)\n"
              "0 - 0 x 0 0.00\t1 - 0 x 0 0.00\t\n"
              "2 - 0 x 0 0.00\t3 - 0 x 0 0.00\t\n"
              "4 - 0 x 0 0.00\t5 - 0 x 0 0.00\t\n"
              "6 - 0 x 0 0.00\t7 - 0 x 0 0.00\t");
}

TEST(OutputSummary, AnyNonZeroModeByteIsIndependent) {
    for (const int mode : {0x01, 0x80, 0xFF}) {
        CompactImage image{};
        image[4] = static_cast<std::uint8_t>(mode);
        const std::string header = "Indep. Output Mode\n0 - ";
        // 19 skips "Local Output Info:" plus its newline; 22 skips "Imported Output Info:" plus
        // its newline.
        EXPECT_EQ(BuildOutputSummary(image, SummaryKind::Local).substr(19, header.size()), header);
        EXPECT_EQ(BuildOutputSummary(image, SummaryKind::Imported).substr(22, header.size()),
                  header);
    }
}

TEST(OutputSummary, FieldsAreMaskedAndTheRateHasTwoDecimals) {
    struct Case {
        std::uint16_t pixels, lines, rate;
        const char* shown;
    };
    // Pixels and lines keep only their low 11 bits: 2048 gives 0, 720|0x8000 gives 720 and 0xFFFF
    // gives 2047. The rate keeps all 16 bits as hundredths: 65535 gives 655.35 and 99 gives 0.99.
    const Case cases[] = {
        {720, 480, 5994, "720 x 480 59.94"},
        {2048, 2048, 0, "0 x 0 0.00"},
        {720 | 0x8000, 480 | 0x0800, 65535, "720 x 480 655.35"},
        {0xFFFF, 0x07FF, 1, "2047 x 2047 0.01"},
        {1920, 1080, 6000, "1920 x 1080 60.00"},
        {1, 2, 10, "1 x 2 0.10"},
        {0, 0, 100, "0 x 0 1.00"},
        {0, 0, 99, "0 x 0 0.99"},
        {0, 0, 12345, "0 x 0 123.45"},
    };
    for (const Case& c : cases) {
        CompactImage image{};
        // Independent mode, so the search below does not depend on the mode line.
        image[4] = 1;
        // Output 3 is the second entry on the second timing line, so matching the whole line also
        // checks where the entry is placed.
        PutTiming(image, 3, c.pixels, c.lines, c.rate);
        const std::string text = BuildOutputSummary(image, SummaryKind::Local);
        const std::string line = std::string("2 - 0 x 0 0.00\t3 - ") + c.shown + "\t\n";
        EXPECT_NE(text.find(line), std::string::npos) << c.shown << "\n" << text;
    }
}

TEST(OutputSummary, ReadsArrayBRecordByRecordAndIgnoresArrayA) {
    CompactImage image;
    // Fills every byte with noise. The values can only come out exactly if the summary reads
    // nothing but the fields PutTiming overwrites; byte 4 is then cleared back to same mode.
    test::FillPattern(image, 4);
    image[4] = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        PutTiming(image, k, static_cast<std::uint16_t>(100 + k),
                  static_cast<std::uint16_t>(200 + k), static_cast<std::uint16_t>(5000 + k));
    }
    // A rate of 5000 + k shows as 50.0k, so each entry proves it read its own record.
    EXPECT_EQ(BuildOutputSummary(image, SummaryKind::Local),
              "Local Output Info:\n"
              "Same Output Mode (Copying to Out0)\n"
              "0 - 100 x 200 50.00\t1 - 101 x 201 50.01\t\n"
              "2 - 102 x 202 50.02\t3 - 103 x 203 50.03\t\n"
              "4 - 104 x 204 50.04\t5 - 105 x 205 50.05\t\n"
              "6 - 106 x 206 50.06\t7 - 107 x 207 50.07\t");
}

// 0xFFFF in every field gives the widest entry, "2047 x 2047 655.35", in all eight places.
TEST(OutputSummary, LongestTextIs243Characters) {
    CompactImage image{};
    image[4] = 0x80;
    for (std::size_t k = 0; k < 8; ++k) {
        PutTiming(image, k, 0xFFFF, 0xFFFF, 0xFFFF);
    }
    const std::string imported = BuildOutputSummary(image, SummaryKind::Imported);
    // The imported same-mode line "Same Output Mode (Using Output 0)" has 33 characters and
    // "Indep. Output Mode" has 18.
    EXPECT_EQ(imported.size(), 243u - 33u + 18u) << "with the shorter independent mode text";
    EXPECT_NE(imported.find("7 - 2047 x 2047 655.35\t"), std::string::npos);
    image[4] = 0;
    EXPECT_EQ(BuildOutputSummary(image, SummaryKind::Imported).size(), 243u);
    // The local header is 3 characters shorter, but its mode line "Same Output Mode (Copying to
    // Out0)" is 1 longer: 243 - 3 + 1 = 241.
    EXPECT_EQ(BuildOutputSummary(image, SummaryKind::Local).size(), 241u);
}

}  // namespace
}  // namespace tessera
