/*
 * Calls ImportExecute with a local image in both layouts, a compact import image, control states
 * and a RecordingHost. It then checks the branch taken, the outcome, the field given focus, which
 * outputs were copied, and the messages with their icons. A completed run must leave valid
 * checksums and unchanged bytes outside the output arrays; a refused run must leave both images
 * byte for byte as they were. Further tests cover how field text becomes destinations, repeated
 * runs on one import, and CopyImportedOutput on its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ImportFixtures.h"
#include "common/Messages.h"
#include "image/Checksum.h"
#include "import/ImportExecute.h"

namespace tessera {
namespace {

using namespace import_test;
using Flags = std::array<bool, kImportOutputCount>;
using Fields = std::array<const char*, kImportOutputCount>;
inline constexpr bool T = true;
inline constexpr bool F = false;

// The expected texts come from the shared message table, so these cases follow any change to the
// wording.
const std::string kRange = msg::kDestinationOutOfRange;
const std::string kDone = msg::kImportComplete;

struct ExecuteCase {
    const char* name;
    std::uint8_t localMode;
    std::uint8_t importMode;
    Flags checked;
    Fields fields;
    ImportBranch branch;
    ExecuteOutcome outcome;
    Holdings holdings;  // per local output: the imported output it holds afterwards
    std::vector<std::string> messages;
    // The field that should get focus, set only when a checked output's destination is missing.
    std::optional<std::size_t> focus;
};

void PrintTo(const ExecuteCase& c, std::ostream* os) {
    *os << c.name;
}

// Field k holds k, so a checked output k is copied onto local output k.
inline constexpr Fields kIdentity = {"0", "1", "2", "3", "4", "5", "6", "7"};
inline constexpr Fields kNoFields = {"", "", "", "", "", "", "", ""};
inline constexpr Flags kAll = {T, T, T, T, T, T, T, T};

// In the LocalSame branch the highest checked output wins output 0 (2 and 5 give 5). When the
// imported image uses the same mode, only field 0 counts. In BothIndependent, one out-of-range
// field skips only that output, and outputs 1, 2 and 6 sharing destination 3 leave 6 there. "x"
// counts as a missing destination, like an empty field, and the first such checked field gets
// focus.
const ExecuteCase kCases[] = {
    {"SameModesCopyOutput0WhateverTheControlsSay",
     0,
     0,
     kAll,
     {"7", "9", "", "x", "", "", "", ""},
     ImportBranch::SameModes,
     ExecuteOutcome::Completed,
     {0, U, U, U, U, U, U, U},
     {kDone},
     {}},
    {"LocalSameHighestCheckedWinsOutput0",
     0,
     1,
     {F, F, T, F, F, T, F, F},
     kNoFields,
     ImportBranch::LocalSameImportedIndependent,
     ExecuteOutcome::Completed,
     {5, U, U, U, U, U, U, U},
     {kDone},
     {}},
    {"LocalSameNothingChecked",
     0,
     1,
     {},
     {"9", "9", "9", "9", "9", "9", "9", "9"},
     ImportBranch::LocalSameImportedIndependent,
     ExecuteOutcome::Completed,
     {U, U, U, U, U, U, U, U},
     {kDone},
     {}},
    {"LocalIndependentOutput0GoesToField0",
     1,
     0,
     kAll,
     {"6", "", "", "9", "", "", "", ""},
     ImportBranch::LocalIndependentImportedSame,
     ExecuteOutcome::Completed,
     {U, U, U, U, U, U, 0, U},
     {kDone},
     {}},
    {"LocalIndependentField0OutOfRange",
     1,
     0,
     kAll,
     {"8", "1", "2", "3", "4", "5", "6", "7"},
     ImportBranch::LocalIndependentImportedSame,
     ExecuteOutcome::OutOfRange,
     {U, U, U, U, U, U, U, U},
     {kRange},
     {}},
    {"LocalIndependentField0Empty",
     1,
     0,
     kAll,
     {"", "1", "2", "3", "4", "5", "6", "7"},
     ImportBranch::LocalIndependentImportedSame,
     ExecuteOutcome::DestinationMissing,
     {U, U, U, U, U, U, U, U},
     {DestinationMissingMessage(0)},
     0},
    {"BothIndependentIdentity",
     1,
     1,
     kAll,
     kIdentity,
     ImportBranch::BothIndependent,
     ExecuteOutcome::Completed,
     {0, 1, 2, 3, 4, 5, 6, 7},
     {kDone},
     {}},
    {"BothIndependentOutOfRangeSkipsOnlyThatOutput",
     1,
     1,
     {F, F, F, T, T, F, F, F},
     {"0", "1", "2", "9", "1", "5", "6", "7"},
     ImportBranch::BothIndependent,
     ExecuteOutcome::Completed,
     {U, 4, U, U, U, U, U, U},
     {kRange, kDone},
     {}},
    {"BothIndependentOneMessagePerRefusedOutput",
     1,
     1,
     {T, F, T, F, F, F, F, T},
     {"8", "", "5", "", "", "", "", "9"},
     ImportBranch::BothIndependent,
     ExecuteOutcome::Completed,
     {U, U, U, U, U, 2, U, U},
     {kRange, kRange, kDone},
     {}},
    {"BothIndependentHigherOutputWinsSharedDestination",
     1,
     1,
     {F, T, T, F, F, F, T, F},
     {"0", "3", "3", "3", "4", "5", "3", "7"},
     ImportBranch::BothIndependent,
     ExecuteOutcome::Completed,
     {U, U, U, 6, U, U, U, U},
     {kDone},
     {}},
    {"BothIndependentNothingChecked",
     1,
     1,
     {},
     kIdentity,
     ImportBranch::BothIndependent,
     ExecuteOutcome::Completed,
     {U, U, U, U, U, U, U, U},
     {kDone},
     {}},
    {"BothIndependentCheckedFieldEmptyCopiesNothing",
     1,
     1,
     {F, T, F, F, F, T, F, F},
     {"0", "2", "2", "3", "4", "", "6", "7"},
     ImportBranch::BothIndependent,
     ExecuteOutcome::DestinationMissing,
     {U, U, U, U, U, U, U, U},
     {DestinationMissingMessage(5)},
     5},
    {"BothIndependentFirstEmptyCheckedFieldGetsFocus",
     1,
     1,
     {F, F, T, F, F, T, F, F},
     {"0", "1", "x", "3", "4", "", "6", "7"},
     ImportBranch::BothIndependent,
     ExecuteOutcome::DestinationMissing,
     {U, U, U, U, U, U, U, U},
     {DestinationMissingMessage(2)},
     2},
    {"BothIndependentUncheckedEmptyFieldIsIgnored",
     1,
     1,
     {F, T, F, F, F, F, F, F},
     {"0", "2", "2", "3", "4", "", "6", "7"},
     ImportBranch::BothIndependent,
     ExecuteOutcome::Completed,
     {U, U, 1, U, U, U, U, U},
     {kDone},
     {}},
    {"ModeBytesAreSignedNonZero",
     0x80,
     0xFF,
     {F, T, F, F, F, F, F, F},
     kIdentity,
     ImportBranch::BothIndependent,
     ExecuteOutcome::Completed,
     {U, 1, U, U, U, U, U, U},
     {kDone},
     {}},
};

class ImportExecuteTest : public ::testing::TestWithParam<ExecuteCase> {};

TEST_P(ImportExecuteTest, CopiesWhatTheBranchChooses) {
    const ExecuteCase& c = GetParam();
    LocalImages images = MakeLocal(c.localMode);
    const LocalImages before = images;
    const CompactImage importImage = MakeImportCompact(c.importMode);
    ImportControls current;
    current.checked = c.checked;
    for (std::size_t k = 0; k < kImportOutputCount; ++k) {
        current.fieldTexts[k] = c.fields[k];
    }
    // Starts from values no row expects, so a destination that was written shows.
    DestinationOutputs destinations = {3, 1, 4, 1, 5, 9, 2, 6};
    RecordingHost host;

    const ExecuteResult result =
        ImportExecute(importImage, images.compact, images.extended, destinations, current, host);

    EXPECT_EQ(result.branch, c.branch);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.focusField, c.focus);
    EXPECT_EQ(HoldingsOf(images), c.holdings);
    EXPECT_EQ(host.Texts(), c.messages);
    for (const auto& [text, icon] : host.messages) {
        // Only the completion message has no icon; every refusal message uses the stop icon.
        EXPECT_EQ(icon, text == kDone ? MessageIcon::None : MessageIcon::Stop) << text;
    }
    // A completed run must leave valid checksums in both images; a refused one must change no
    // byte.
    if (c.outcome == ExecuteOutcome::Completed) {
        EXPECT_TRUE(ChecksumMatches(images.compact, Layout::Compact));
        EXPECT_TRUE(ChecksumMatches(images.extended, Layout::Extended));
        EXPECT_TRUE(SameOutsideOutputs(before.compact, images.compact, Layout::Compact));
        EXPECT_TRUE(SameOutsideOutputs(before.extended, images.extended, Layout::Extended));
    } else {
        EXPECT_EQ(images.compact, before.compact);
        EXPECT_EQ(images.extended, before.extended);
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, ImportExecuteTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Fields holding numbers, 9 included, replace their destinations; the empty field 1 and the "x" in
// field 3 keep the previous value 1.
TEST(ImportExecute, FieldsHoldingNumbersBecomeTheDestinations) {
    LocalImages images = MakeLocal(1);
    const CompactImage importImage = MakeImportCompact(1);
    ImportControls current;
    current.fieldTexts = {"5", "", "3", "x", "9", "0", "0", "7"};
    RecordingHost host;

    DestinationOutputs destinations = {3, 1, 4, 1, 5, 9, 2, 6};
    ImportExecute(importImage, images.compact, images.extended, destinations, current, host);
    EXPECT_EQ(destinations, (DestinationOutputs{5, 1, 3, 1, 9, 0, 0, 7}));

    // A refused run leaves the numbers as they were.
    current.checked[1] = true;
    // Box 1 is checked while field 1 is empty, which refuses the whole run before any destination
    // is taken.
    destinations = {3, 1, 4, 1, 5, 9, 2, 6};
    ImportExecute(importImage, images.compact, images.extended, destinations, current, host);
    EXPECT_EQ(destinations, (DestinationOutputs{3, 1, 4, 1, 5, 9, 2, 6}));
}

// The second run keeps the first run's copy: output 2 went to destination 4, and output 7 then
// goes to 7.
TEST(ImportExecute, CanRunAgainWithOtherChoicesOnTheSameImport) {
    LocalImages images = MakeLocal(1);
    const CompactImage importImage = MakeImportCompact(1);
    ImportControls current;
    current.checked[2] = true;
    current.fieldTexts = {"0", "1", "4", "3", "4", "5", "6", "7"};
    DestinationOutputs destinations{};
    RecordingHost host;
    ImportExecute(importImage, images.compact, images.extended, destinations, current, host);
    current.checked = {};
    current.checked[7] = true;
    ImportExecute(importImage, images.compact, images.extended, destinations, current, host);
    EXPECT_EQ(HoldingsOf(images), (Holdings{U, U, U, U, 2, U, U, 7}));
    EXPECT_TRUE(ChecksumMatches(images.compact, Layout::Compact));
    EXPECT_TRUE(ChecksumMatches(images.extended, Layout::Extended));
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{kDone, kDone}));
}

// Copies imported output 3 onto local output 5 in both images. The stored checksum bytes stay as
// they were, so this call does not update them.
TEST(CopyImportedOutput, CopiesBothArraysIntoBothImagesAndNothingElse) {
    LocalImages images = MakeLocal(1);
    const LocalImages before = images;
    CopyImportedOutput(MakeImportCompact(1), 3, 5, images.compact, images.extended);
    EXPECT_EQ(HoldingsOf(images), (Holdings{U, U, U, U, U, 3, U, U}));
    EXPECT_TRUE(SameOutsideOutputs(before.compact, images.compact, Layout::Compact));
    EXPECT_TRUE(SameOutsideOutputs(before.extended, images.extended, Layout::Extended));
    EXPECT_EQ(StoredChecksum(images.compact, Layout::Compact),
              StoredChecksum(before.compact, Layout::Compact));
    EXPECT_EQ(StoredChecksum(images.extended, Layout::Extended),
              StoredChecksum(before.extended, Layout::Extended));
}

}  // namespace
}  // namespace tessera
