/*
 * Exercises the import of an output configuration file. JudgeImportFile decides from the file's
 * length, marker and checksum whether the file loads and which layout it is read as.
 * ImportOutputConfiguration then either refuses with one stop message or replaces the import
 * image, updates the destination outputs and builds the imported summary. Input files come from
 * the fixtures, whose tagged output records show where each imported output lands. FileOf and
 * MarkedCompactLengthFile build files of exact lengths; the second builds one whose checksum only
 * a sum running past the compact image would match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ImportFixtures.h"
#include "common/Bytes.h"
#include "common/Messages.h"
#include "image/Checksum.h"
#include "image/OutputSummary.h"
#include "image/SampleImage.h"
#include "import/ImportOutputConfiguration.h"

namespace tessera {
namespace {

using namespace import_test;
using Bytes = std::vector<std::uint8_t>;

// A file of `size` bytes starting with `image`, padded with a byte no image field relies on.
Bytes FileOf(std::span<const std::uint8_t> image, std::size_t size) {
    // Padding with 0xEE keeps the bytes past the image nonzero, so they differ from zero-padding.
    // When size is below the image length, only the first size bytes are copied: size 10000
    // truncates the compact image.
    Bytes file(size, 0xEE);
    std::copy_n(image.begin(), std::min(size, image.size()), file.begin());
    return file;
}

// The cases test each edge from both sides: 10375 bytes is refused and 10376 loads as compact,
// while 11771 is the last compact length and 11772 the first read as extended. Files up to 11771
// bytes start with the compact image and longer ones start with the extended image.
TEST(ImportFile, LengthDecidesLayoutAndValidity) {
    const CompactImage compact = MakeImportCompact(1);
    const ExtendedImage extended = MakeImportExtended(1);
    const struct {
        std::size_t size;
        bool fromExtended;
        LoadOutcome outcome;
        Layout layout;
    } cases[] = {
        {0, false, LoadOutcome::Invalid, Layout::Compact},
        {10000, false, LoadOutcome::Invalid, Layout::Compact},
        {10375, false, LoadOutcome::Invalid, Layout::Compact},
        {10376, false, LoadOutcome::Loaded, Layout::Compact},
        {10377, false, LoadOutcome::Loaded, Layout::Compact},
        {11771, false, LoadOutcome::Loaded, Layout::Compact},
        {11772, true, LoadOutcome::Loaded, Layout::Extended},
        {11773, true, LoadOutcome::Loaded, Layout::Extended},
        {20000, true, LoadOutcome::Loaded, Layout::Extended},
    };
    for (const auto& c : cases) {
        const Bytes file = c.fromExtended ? FileOf(extended, c.size) : FileOf(compact, c.size);
        const JudgedImport judged = JudgeImportFile(file);
        EXPECT_EQ(judged.outcome, c.outcome) << c.size << " bytes";
        if (c.outcome == LoadOutcome::Loaded) {
            EXPECT_EQ(judged.layoutRead, c.layout) << c.size << " bytes";
            // Whatever layout was read, the judged image is checked at compact offsets. An
            // extended file's outputs must therefore come out moved to their compact positions,
            // still carrying the import tags.
            for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
                EXPECT_EQ(judged.compact[kCompact.outputA(k)], kImportTagA + k);
                EXPECT_EQ(judged.compact[kCompact.outputB(k)], kImportTagB + k);
            }
        }
    }
}

TEST(ImportFile, ExtendedFileGivesItsOwnOutputArraysAndMode) {
    // Timings the summary can show, at the extended offsets of arrays A (10408) and B (10792).
    ExtendedImage extended = MakeSampleExtendedImage(5);
    // Sets the marker bit in byte 0 and a mode byte of 0x80, then refreshes the extended checksum
    // so the file is accepted as extended.
    extended[0] |= kExtendedMarker;
    extended[kOutputModeOffset] = 0x80;
    UpdateChecksum(extended, Layout::Extended);
    RecordingHost host;
    CompactImage importImage{};
    DestinationOutputs destinations{};
    const ImportRun run =
        ImportOutputConfiguration(extended, MakeLocal(1).compact, importImage, destinations, host);
    ASSERT_EQ(run.outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(importImage[kOutputModeOffset], 0x80);
    // Each 48-byte record k must move from the extended arrays to the compact ones. For example,
    // output 1 of A moves from bytes 10456..10503 to 9060..9107.
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        EXPECT_TRUE(std::equal(extended.begin() + 10408 + 48 * static_cast<long>(k),
                               extended.begin() + 10408 + 48 * static_cast<long>(k + 1),
                               importImage.begin() + 9012 + 48 * static_cast<long>(k)))
            << "array A, output " << k;
        EXPECT_TRUE(std::equal(extended.begin() + 10792 + 48 * static_cast<long>(k),
                               extended.begin() + 10792 + 48 * static_cast<long>(k + 1),
                               importImage.begin() + 9396 + 48 * static_cast<long>(k)))
            << "array B, output " << k;
    }
    // The expected summary is built from the compact sample with the same mode byte, so the
    // extended import must summarize exactly as its compact equivalent.
    CompactImage sample = MakeSampleCompactImage(5);
    sample[kOutputModeOffset] = 0x80;
    EXPECT_EQ(run.importedSummary, BuildOutputSummary(sample, SummaryKind::Imported));
    EXPECT_NE(run.importedSummary.find("Indep. Output Mode"), std::string::npos);
}

TEST(ImportFile, ExtendedLengthWithoutMarkerIsSummedAtCompactLength) {
    ExtendedImage extended = MakeImportExtended(1);
    extended[0] = 0x23;  // no marker; the high nibble is summed with the byte
    // Sums only the first 10372 bytes, the compact span before its checksum word. Without the
    // marker, an extended-length file must be checked against this sum rather than the full
    // extended one.
    const std::uint16_t compactLengthSum = *ChecksumByMarker(std::span(extended).first(10372));
    const std::uint16_t extendedSum = ComputeChecksum(extended, Layout::Extended);
    // The two sums must differ, or the case table could not tell which one the judge used.
    ASSERT_NE(compactLengthSum, extendedSum);
    const struct {
        std::uint16_t stored;
        LoadOutcome outcome;
    } cases[] = {
        {compactLengthSum, LoadOutcome::Loaded},
        {extendedSum, LoadOutcome::ChecksumMismatch},
    };
    for (const auto& c : cases) {
        // Each candidate is stored at the extended checksum offset; only the compact-length sum is
        // accepted.
        writeU16le(extended, kExtended.checksum, c.stored);
        EXPECT_EQ(JudgeImportFile(extended).outcome, c.outcome) << c.stored;
    }
}

TEST(ImportFile, CompactByteZeroWithoutMarkerIsSummedWhole) {
    CompactImage compact = MakeImportCompact(1);
    compact[0] = 0x12;
    UpdateChecksum(compact, Layout::Compact);  // masked: what a Load would accept
    // Byte 0 carries no marker, so the judge sums it whole and the masked checksum mismatches.
    // Storing the whole-byte sum instead makes the file load.
    EXPECT_EQ(JudgeImportFile(compact).outcome, LoadOutcome::ChecksumMismatch);
    writeU16le(compact, kCompact.checksum, *ChecksumByMarker(compact));
    EXPECT_EQ(JudgeImportFile(compact).outcome, LoadOutcome::Loaded);
}

// A compact-length file with the marker whose bytes are arranged so that summing 11768 bytes of
// it, zero-padded where the file ends, would match the word stored at 10372.
Bytes MarkedCompactLengthFile(std::size_t size) {
    CompactImage compact = MakeImportCompact(1);
    // Keeps the low nibble of byte 0 and adds the marker, then refreshes the compact checksum so
    // the stored word matches a compact-length sum.
    compact[0] = static_cast<std::uint8_t>((compact[0] & kLowNibbleMask) | kExtendedMarker);
    UpdateChecksum(compact, Layout::Compact);
    Bytes file = FileOf(compact, size);
    // Zero-padding up to the extended length models a sum that keeps reading past the file's end.
    ExtendedImage padded{};
    std::copy(file.begin(), file.end(), padded.begin());
    const std::uint16_t overread = *ChecksumByMarker(padded);
    const std::uint16_t stored = readU16le(file, kCompact.checksum);
    const std::uint16_t tail = readU16le(file, kCompact.checksum + 2);
    // Shifts the word right after the checksum by stored minus overread, wrapping to 16 bits, so
    // the overlong sum lands on the stored value. This word lies past the first 10372 bytes, so
    // the compact-length sum is unchanged.
    writeU16le(file, kCompact.checksum + 2, static_cast<std::uint16_t>(tail + stored - overread));
    return file;
}

TEST(ImportFile, CompactLengthWithMarkerIsRefusedWithoutReadingPastIt) {
    // The exact compact length, one byte over, and the last length still read as compact.
    for (const std::size_t size : {std::size_t{10376}, std::size_t{10377}, std::size_t{11771}}) {
        const Bytes file = MarkedCompactLengthFile(size);
        ExtendedImage padded{};
        std::copy(file.begin(), file.end(), padded.begin());
        ASSERT_EQ(*ChecksumByMarker(padded), readU16le(file, kCompact.checksum))
            << "the fixture must fool a sum that runs past the compact image";
        // Exactly the file's bytes: the sanitizer build catches any read beyond them.
        EXPECT_EQ(JudgeImportFile(file).outcome, LoadOutcome::ChecksumMismatch) << size;
    }
}

TEST(ImportOutputConfiguration, RefusalShowsItsMessageAndChangesNothing) {
    const CompactImage previousImport = MakeImportCompact(0);
    const DestinationOutputs previousDestinations = {3, 1, 4, 1, 5, 9, 2, 6};
    CompactImage corrupt = MakeImportCompact(1);
    // Flipping one bit after the checksum was set leaves the stored word wrong for the contents.
    corrupt[100] ^= 0x01;
    const struct {
        const char* name;
        Bytes file;
        LoadOutcome outcome;
        const char* message;
    } cases[] = {
        {"short", FileOf(MakeImportCompact(1), 10000), LoadOutcome::Invalid, msg::kFileInvalid},
        {"corrupt", FileOf(corrupt, kCompactSize), LoadOutcome::ChecksumMismatch,
         msg::kChecksumIncorrect},
        {"marked compact", MarkedCompactLengthFile(kCompactSize), LoadOutcome::ChecksumMismatch,
         msg::kChecksumIncorrect},
    };
    // Each run starts from fresh copies of the previous import image and destinations. Any change
    // to them therefore shows in the comparisons below.
    for (const auto& c : cases) {
        RecordingHost host;
        CompactImage importImage = previousImport;
        DestinationOutputs destinations = previousDestinations;
        const ImportRun run = ImportOutputConfiguration(c.file, MakeLocal(1).compact, importImage,
                                                        destinations, host);
        EXPECT_EQ(run.outcome, c.outcome) << c.name;
        ASSERT_EQ(host.messages.size(), 1u) << c.name;
        EXPECT_EQ(host.messages[0].first, c.message) << c.name;
        EXPECT_EQ(host.messages[0].second, MessageIcon::Stop) << c.name;
        EXPECT_EQ(importImage, previousImport) << c.name;
        EXPECT_EQ(destinations, previousDestinations) << c.name;
    }
}

TEST(ImportOutputConfiguration, SuccessReplacesImportAndSetsUpFromBothModes) {
    const CompactImage file = MakeImportCompact(0);
    RecordingHost host;
    CompactImage importImage = MakeImportCompact(1);
    DestinationOutputs destinations = {3, 1, 4, 1, 5, 9, 2, 6};
    const ImportRun run =
        ImportOutputConfiguration(file, MakeLocal(1).compact, importImage, destinations, host);
    ASSERT_EQ(run.outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(importImage, file);
    EXPECT_EQ(run.importedSummary, BuildOutputSummary(file, SummaryKind::Imported));
    // Local independent, imported same: only field 0 is enabled and reset to 0.
    EXPECT_EQ(destinations, (DestinationOutputs{0, 1, 4, 1, 5, 9, 2, 6}));
    EXPECT_TRUE(run.controls.checked[0]);
    EXPECT_TRUE(run.controls.fieldEnabled[0]);
    EXPECT_FALSE(run.controls.fieldEnabled[1]);
    EXPECT_FALSE(run.controls.boxEnabled[0]);
    // Fields that are not reset keep showing their old destinations: field 5 still shows 9 from
    // the previous list.
    EXPECT_EQ(run.controls.fieldTexts[5], "9");
    EXPECT_TRUE(run.controls.executeEnabled);
}

TEST(ImportOutputConfiguration, UnreadableFileNamesFileAndReason) {
    RecordingHost host;
    // The path, space included, and the reason must appear in the message exactly as given, joined
    // by "Cannot read" and a colon.
    ReportUnreadableImportFile("/data/out put.cvx", "Permission denied", host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, "Cannot read /data/out put.cvx: Permission denied");
    EXPECT_EQ(host.messages[0].second, MessageIcon::Stop);
}

}  // namespace
}  // namespace tessera
