// What diff reports: outputs by number, other differences as ranges within one named region, and
// never the checksum word or the layout marker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/Checksum.h"
#include "image/ConfigDiff.h"
#include "image/ConfigFile.h"
#include "image/Conversion.h"
#include "image/OutputRecord.h"
#include "image/SampleImage.h"
#include "tests/image/ImagePatterns.h"

namespace tessera {
namespace {

// One edit to the second image; the XOR changes the byte whenever flip is nonzero.
struct Change {
    std::size_t offset;
    std::uint8_t flip;  // XORed into the byte at offset
};

// One reported run that the case expects; first and last are both inclusive, as the single-byte
// cases show.
struct ExpectedRange {
    std::size_t first, last;
    const char* region;
};

// outputs lists the differing output numbers in ascending order, whatever order the changes are
// made in; ranges are listed in the order DiffImages reports them.
struct DiffCase {
    const char* name;
    Layout layout;
    std::vector<Change> changes;
    std::vector<std::size_t> outputs;
    std::vector<ExpectedRange> ranges;
};

// Lets gtest print a failing parameter by its name instead of its raw contents.
void PrintTo(const DiffCase& c, std::ostream* os) {
    *os << c.name;
}

class DiffImagesTest : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffImagesTest, ReportsWhatChanged) {
    const DiffCase& c = GetParam();
    // Both images start from the same pattern, so only the listed changes differ.
    std::vector<std::uint8_t> a(ImageSize(c.layout));
    test::FillPattern(a, 7);
    std::vector<std::uint8_t> b = a;
    for (const Change& change : c.changes) {
        b[change.offset] ^= change.flip;
    }
    const ConfigDiff diff = DiffImages(a, b, c.layout);
    EXPECT_EQ(diff.outputs, c.outputs);
    // ASSERT ends the test before the loop could index past the shorter vector.
    ASSERT_EQ(diff.ranges.size(), c.ranges.size());
    for (std::size_t i = 0; i < c.ranges.size(); ++i) {
        EXPECT_EQ(diff.ranges[i].first, c.ranges[i].first) << i;
        EXPECT_EQ(diff.ranges[i].last, c.ranges[i].last) << i;
        EXPECT_EQ(diff.ranges[i].region, c.ranges[i].region) << i;
    }
    // Same must agree exactly with both lists being empty.
    EXPECT_EQ(diff.Same(), c.outputs.empty() && c.ranges.empty());
}

const auto& C = kCompact;
const auto& E = kExtended;
namespace rec = output_record;

// Flipping 0x40 at byte 0 and both checksum bytes reports nothing, but flipping 0x41 at byte 0
// reports byte 0 because its low nibble changed. Three adjacent bytes across a region border come
// back as one run per region. Test names are taken from each case's name, so a name must stay a
// valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiffImagesTest,
    testing::Values(
        DiffCase{"Identical", Layout::Compact, {}, {}, {}},
        DiffCase{"MarkerAndChecksumAreNotConfiguration",
                 Layout::Extended,
                 {{0, 0x40}, {E.checksum, 0x12}, {E.checksum + 1, 0x01}},
                 {},
                 {}},
        DiffCase{"LowNibbleOfByte0Counts", Layout::Compact, {{0, 0x41}}, {}, {{0, 0, "header"}}},
        DiffCase{"OutputRecordsGoByOutput",
                 Layout::Compact,
                 {{C.outputB(5) + rec::kActivePixels, 1},
                  {C.outputA(0) + 47, 1},
                  {C.outputB(7) + 47, 1}},
                 {0, 5, 7},
                 {}},
        DiffCase{
            "ExtendedOutputsAtTheirOwnOffsets", Layout::Extended, {{E.outputA(2), 1}}, {2}, {}},
        DiffCase{
            "RunSplitsWhereTheRegionChanges",
            Layout::Compact,
            {{C.group(1) - 1, 1}, {C.group(1), 1}, {C.group(1) + 1, 1}},
            {},
            {{C.group(1) - 1, C.group(1) - 1, "group 0"}, {C.group(1), C.group(1) + 1, "group 1"}}},
        DiffCase{"OutputModeByItself",
                 Layout::Compact,
                 {{3, 1}, {4, 1}, {5, 1}},
                 {},
                 {{3, 3, "header"}, {4, 4, "output mode"}, {5, 5, "header"}}},
        DiffCase{"EntryLabelAndBody",
                 Layout::Extended,
                 {{E.entry(9) + 96 + 6, 1}, {E.entry(9) + 96 + 7, 1}},
                 {},
                 {{E.entry(9) + 102, E.entry(9) + 102, "entry 9 sub-block 1 label"},
                  {E.entry(9) + 103, E.entry(9) + 103, "entry 9 sub-block 1"}}},
        DiffCase{
            "KindsRecordsOpaqueAndTail",
            Layout::Compact,
            {{C.kind(3), 1}, {C.record(21) + 231, 1}, {C.outputArea + 768, 1}, {C.checksum + 2, 1}},
            {},
            {{C.kind(3), C.kind(3), "entry kind 3"},
             {C.record(21) + 231, C.record(21) + 231, "record 21"},
             {C.outputArea + 768, C.outputArea + 768, "output area"},
             {C.checksum + 2, C.checksum + 2, "tail"}}}),
    [](const testing::TestParamInfo<DiffCase>& param) { return std::string(param.param.name); });

// Expects the file to load but returns the verdict either way, so the caller's checks still run.
JudgedFile Judge(std::span<const std::uint8_t> bytes) {
    JudgedFile judged = JudgeConfigurationFile(bytes);
    EXPECT_EQ(judged.outcome, LoadOutcome::Loaded);
    return judged;
}

// A compact file and the extended file converted from it hold one configuration; comparing in
// the compact layout instead would report the conversion's losses.
TEST(DiffLoadedFilesTest, CompactAgainstExtendedComparesInTheExtendedLayout) {
    const CompactImage compact = MakeSampleCompactImage(3);
    ExtendedImage extended{};
    CompactToExtended(compact, extended);
    // Compact and its extended conversion hold one configuration, so comparing them in the
    // extended layout must find nothing.
    const ConfigDiff same = DiffLoadedFiles(Judge(compact), Judge(extended));
    EXPECT_EQ(same.layout, Layout::Extended);
    EXPECT_TRUE(same.Same());

    ExtendedImage changed = extended;
    changed[kExtended.outputB(6) + rec::kPixelClock] ^= 1;
    // Refreshing the checksum keeps the changed file loadable, so only the pixel-clock edit shows,
    // reported as output 6.
    UpdateChecksum(changed, Layout::Extended);
    const ConfigDiff differ = DiffLoadedFiles(Judge(compact), Judge(changed));
    EXPECT_EQ(differ.outputs, (std::vector<std::size_t>{6}));
    EXPECT_TRUE(differ.ranges.empty());
}

TEST(DiffRecordFieldsTest, NamesFieldsAndUnnamedRuns) {
    std::vector<std::uint8_t> a(kOutputRecordLength);
    std::vector<std::uint8_t> b = a;
    b[rec::kActivePixels + 1] = 1;
    b[rec::kPixelClock + 3] = 1;
    // Adjacent unnamed bytes 26 and 27 merge into one run, while 40 and 42 stay separate because
    // byte 41 is unchanged; a change anywhere inside a named field reports the field by name.
    b[26] = b[27] = 1;
    b[40] = 1;
    b[42] = 1;
    EXPECT_EQ(DifferingRecordFields(a, b, 0),
              (std::vector<std::string>{"active pixels", "bytes 26-27", "pixel clock", "byte 40",
                                        "byte 42"}));
}

}  // namespace
}  // namespace tessera
