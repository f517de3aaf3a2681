/*
 * Checks the import dialog's set-up against the mode table, the test of mode byte 4, and the
 * parsing of destination-field text. SetUpImportControls takes the two independence flags and the
 * previous destinations. It returns which boxes are checked and enabled, which fields are enabled,
 * the new destinations, and the text each field shows. The parser accepts only plain decimal text
 * that fits in 32 bits.
 */
#include <gtest/gtest.h>

#include <array>

#include "import/ImportControls.h"

namespace tessera {
namespace {

using Flags = std::array<bool, kImportOutputCount>;
// Single letters keep each eight-flag row of the table on one line.
inline constexpr bool T = true;
inline constexpr bool F = false;

struct SetUpCase {
    const char* name;
    bool local;
    bool imported;
    Flags checked;
    Flags boxEnabled;
    Flags fieldEnabled;
    DestinationOutputs destinations;
};

void PrintTo(const SetUpCase& c, std::ostream* os) {
    *os << c.name;
}

// The previous numbers are all distinct from what any row writes, so "unchanged" shows.
inline constexpr DestinationOutputs kPrevious = {3, 1, 4, 1, 5, 9, 2, 6};

// Empty braces mean all false or all zero. When the imported image uses the same mode, box 0 is
// checked and only destination 0 is reset to 0. When the local image uses the same mode and the
// imported one does not, every destination becomes 0. When both are independent, the destinations
// become 0 to 7.
const SetUpCase kSetUpCases[] = {
    {"BothSame", F, F, {T, F, F, F, F, F, F, F}, {}, {}, {0, 1, 4, 1, 5, 9, 2, 6}},
    {"LocalSameImportedIndependent", F, T, {}, {T, T, T, T, T, T, T, T}, {}, {}},
    {"LocalIndependentImportedSame",
     T,
     F,
     {T, F, F, F, F, F, F, F},
     {},
     {T, F, F, F, F, F, F, F},
     {0, 1, 4, 1, 5, 9, 2, 6}},
    {"BothIndependent",
     T,
     T,
     {},
     {T, T, T, T, T, T, T, T},
     {T, T, T, T, T, T, T, T},
     {0, 1, 2, 3, 4, 5, 6, 7}},
};

class ImportSetUpTest : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(ImportSetUpTest, FollowsTheModeTable) {
    const SetUpCase& c = GetParam();
    const ImportSetUp setUp = SetUpImportControls(c.local, c.imported, kPrevious);
    EXPECT_EQ(setUp.controls.checked, c.checked);
    EXPECT_EQ(setUp.controls.boxEnabled, c.boxEnabled);
    EXPECT_EQ(setUp.controls.fieldEnabled, c.fieldEnabled);
    EXPECT_EQ(setUp.destinationOutput, c.destinations);
    // Execute is enabled in every mode row.
    EXPECT_TRUE(setUp.controls.executeEnabled);
    // Every field shows its number after the import, the unchanged ones included.
    for (std::size_t k = 0; k < kImportOutputCount; ++k) {
        EXPECT_EQ(setUp.controls.fieldTexts[k], std::to_string(c.destinations[k])) << "field " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ImportSetUpTest, ::testing::ValuesIn(kSetUpCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Only byte 4 of the header is read, and any nonzero value counts, including 0x80 and 0xFF, which
// have the top bit set.
TEST(ImportOutputMode, AnyNonZeroByteIsIndependent) {
    const struct {
        std::uint8_t byte;
        bool independent;
    } cases[] = {{0x00, false}, {0x01, true}, {0x7F, true}, {0x80, true}, {0xFF, true}};
    for (const auto& c : cases) {
        std::array<std::uint8_t, 8> header{};
        header[4] = c.byte;
        EXPECT_EQ(IsIndependentOutputMode(header), c.independent) << int{c.byte};
    }
}

// 8 and 9 parse even though they are not outputs, because range is checked when the import runs.
// Signs, spaces, empty text and values above 4294967295 give nothing.
TEST(DestinationField, OnlyDecimalNumbersCount) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> number;
    } cases[] = {
        {"0", 0u},          {"7", 7u},
        {"8", 8u},          {"9", 9u},
        {"007", 7u},        {"4294967295", 4294967295u},
        {"", {}},           {" ", {}},
        {"x", {}},          {"-1", {}},
        {"+1", {}},         {"1 ", {}},
        {"4294967296", {}}, {"99999999999999999999", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDestinationField(c.text), c.number) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tessera
