/*
 * Checks how a configuration file's bytes are judged. The length alone picks the layout: at least
 * 11772 bytes is extended, at least 10376 is compact, and anything shorter is invalid. The
 * checksum of the leading image then decides between Loaded and ChecksumMismatch. MakeFile builds
 * files of a chosen length with a right or a deliberately wrong stored checksum, which are fed to
 * JudgeConfigurationFile and then to ImageToSave and SelectedImageIntact. Both of those choose
 * between the judged compact and extended images by the high nibble of compact byte 0, and the
 * last test chains judging and saving to show which bytes a loaded file writes back.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/Messages.h"
#include "image/Checksum.h"
#include "image/ConfigFile.h"
#include "image/SampleImage.h"
#include "tests/image/ImagePatterns.h"

namespace tessera {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A file of `length` bytes whose leading image (the layout its length selects) has a right or a
// wrong checksum; bytes past the image are filler the judging must ignore.
Bytes MakeFile(std::size_t length, bool validChecksum, std::uint8_t byte0 = 0x05) {
    Bytes file(length);
    // Seeding the pattern by length gives each length different filler.
    test::FillPattern(file, static_cast<std::uint32_t>(length));
    // An empty file returns before byte 0 is written.
    if (length == 0) {
        return file;
    }
    file[0] = byte0;
    // The field sits four bytes before the end of the image the length selects: 11772 - 4 = 11768
    // and 10376 - 4 = 10372.
    const std::size_t field = length >= 11772 ? 11768 : 10372;
    // Files shorter than a compact image are never valid, so no checksum is written into them.
    if (length >= 10376) {
        const std::uint16_t sum = test::ReferenceSum(file, field);
        // XOR with 0x0100 flips one bit of the high byte, so a wrong file differs from the right
        // one only there.
        const std::uint16_t stored = validChecksum ? sum : static_cast<std::uint16_t>(sum ^ 0x0100);
        file[field] = static_cast<std::uint8_t>(stored & 0xFF);
        file[field + 1] = static_cast<std::uint8_t>(stored >> 8);
    }
    return file;
}

// The outcome and layout expected for a file of this length when its checksum is right.
struct LengthCase {
    std::size_t length;
    LoadOutcome validOutcome;
    Layout layout;
};

// Lengths straddle both thresholds, 10375/10376 and 11771/11772, and one length lies far beyond
// either.
const LengthCase kLengths[] = {
    {0, LoadOutcome::Invalid, Layout::Compact},     {1, LoadOutcome::Invalid, Layout::Compact},
    {10375, LoadOutcome::Invalid, Layout::Compact}, {10376, LoadOutcome::Loaded, Layout::Compact},
    {10377, LoadOutcome::Loaded, Layout::Compact},  {11000, LoadOutcome::Loaded, Layout::Compact},
    {11771, LoadOutcome::Loaded, Layout::Compact},  {11772, LoadOutcome::Loaded, Layout::Extended},
    {11773, LoadOutcome::Loaded, Layout::Extended}, {65536, LoadOutcome::Loaded, Layout::Extended},
};

TEST(JudgeConfigurationFile, LengthDecidesTheLayoutAndTheImageAsReadDecidesValidity) {
    for (const LengthCase& lc : kLengths) {
        for (const bool valid : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << lc.length << " bytes, checksum " << (valid ? "right" : "wrong"));
            const Bytes file = MakeFile(lc.length, valid);
            const JudgedFile judged = JudgeConfigurationFile(file);
            // Too short to hold an image, so the file is invalid whether or not its checksum was
            // meant to be right.
            if (lc.validOutcome == LoadOutcome::Invalid) {
                EXPECT_EQ(judged.outcome, LoadOutcome::Invalid);
                continue;
            }
            EXPECT_EQ(judged.outcome, valid ? LoadOutcome::Loaded : LoadOutcome::ChecksumMismatch);
            EXPECT_EQ(judged.layoutRead, lc.layout);
            const std::size_t size = lc.layout == Layout::Extended ? 11772 : 10376;
            const std::size_t field = size - 4;
            // computed covers the bytes before the field, and stored reads the field
            // little-endian.
            EXPECT_EQ(judged.computed, test::ReferenceSum(file, field));
            EXPECT_EQ(judged.stored, file[field] | (file[field + 1] << 8));

            // Both layouts are filled whatever the verdict: the image read and its conversion.
            const std::span<const std::uint8_t> read =
                lc.layout == Layout::Extended ? std::span<const std::uint8_t>(judged.extended)
                                              : std::span<const std::uint8_t>(judged.compact);
            EXPECT_TRUE(std::equal(read.begin(), read.end(), file.begin()));
            // A compact read yields an extended conversion with its own valid checksum and the
            // marker ORed into byte 0. An extended read yields a compact conversion whose checksum
            // also matches, with byte 0 copied unchanged.
            if (lc.layout == Layout::Compact) {
                EXPECT_TRUE(ChecksumMatches(judged.extended, Layout::Extended));
                EXPECT_EQ(judged.extended[0], file[0] | 0x40);
            } else {
                EXPECT_TRUE(ChecksumMatches(judged.compact, Layout::Compact));
                EXPECT_EQ(judged.compact[0], file[0]);
            }
        }
    }
}

TEST(JudgeConfigurationFile, ATruncatedExtendedImageIsJudgedAsCompact) {
    Bytes file = MakeFile(11772, true, 0x45);
    ASSERT_EQ(JudgeConfigurationFile(file).outcome, LoadOutcome::Loaded);
    // Dropping one byte leaves 11771, below the extended threshold, so the file is judged as
    // compact, and its bytes 10372 and 10373 hold filler, not a sum.
    file.pop_back();
    const JudgedFile judged = JudgeConfigurationFile(file);
    EXPECT_EQ(judged.layoutRead, Layout::Compact);
    EXPECT_EQ(judged.outcome, LoadOutcome::ChecksumMismatch);
}

TEST(JudgeConfigurationFile, TheMarkerNeitherEntersTheCheckNorDecidesTheLayout) {
    for (const std::size_t length : {std::size_t{10376}, std::size_t{11772}}) {
        // No nibble, the marker, and another value: all three load, because the check masks byte
        // 0's high nibble and the layout follows the length only.
        for (const std::uint8_t high : std::array<std::uint8_t, 3>{0x00, 0x40, 0x90}) {
            Bytes file = MakeFile(length, true, 0x05);
            file[0] = static_cast<std::uint8_t>(0x05 | high);
            const JudgedFile judged = JudgeConfigurationFile(file);
            EXPECT_EQ(judged.outcome, LoadOutcome::Loaded) << length << " " << int{high};
            EXPECT_EQ(judged.layoutRead, length == 11772 ? Layout::Extended : Layout::Compact);
        }
    }
}

// Load, import and the cli all show this one mapping: each refusal keeps the editor's own text.
TEST(RefusalMessage, EachOutcomeShowsTheEditorsText) {
    const struct {
        LoadOutcome outcome;
        const char* message;
    } cases[] = {
        {LoadOutcome::Loaded, ""},
        {LoadOutcome::Invalid, msg::kFileInvalid},
        {LoadOutcome::ChecksumMismatch, msg::kChecksumIncorrect},
    };
    // Loaded maps to no refusal text, and each failing outcome maps to its own message constant.
    for (const auto& c : cases) {
        EXPECT_STREQ(RefusalMessage(c.outcome), c.message) << static_cast<int>(c.outcome);
    }
}

TEST(ImageToSave, TheCompactImagesMarkerChoosesTheImage) {
    const std::pair<std::uint8_t, bool> cases[] = {
        {0x40, true}, {0x4F, true}, {0x00, false}, {0x3F, false}, {0x50, false}, {0xC4, false},
    };
    for (const auto& [byte0, extended] : cases) {
        CompactImage c{};
        ExtendedImage e{};
        c[0] = byte0;
        const auto chosen = ImageToSave(c, e);
        // ImageToSave returns a view into one of its arguments, so the data pointers match. Nibble
        // 4 in the high position picks the extended image of 11772 bytes, and any other value
        // picks the compact one of 10376.
        EXPECT_EQ(chosen.data(), extended ? e.data() : c.data()) << int{byte0};
        EXPECT_EQ(chosen.size(), extended ? 11772u : 10376u);
    }
}

TEST(SelectedImageIntact, LooksOnlyAtTheImageTheMarkerSelects) {
    struct Case {
        std::uint8_t highNibble;  // of compact byte 0; the marker is 0x40
        bool compactBroken;
        bool extendedBroken;
        bool intact;
    };
    // Only the image that the marker selects decides the result, so a broken unselected image
    // still counts as intact, and a high nibble of 1 selects compact just as 0 does.
    const Case cases[] = {
        {0x00, false, true, true},  {0x00, true, false, false}, {0x40, true, false, true},
        {0x40, false, true, false}, {0x10, false, true, true},  {0x00, false, false, true},
    };
    for (const Case& c : cases) {
        CompactImage compact = MakeSampleCompactImage(7);
        ExtendedImage extended = MakeSampleExtendedImage(7);
        // The checksum takes byte 0 as its low nibble, so the high nibble keeps it valid.
        compact[0] = static_cast<std::uint8_t>((compact[0] & 0x0F) | c.highNibble);
        if (c.compactBroken) {
            // Byte 300 lies inside the summed range of both layouts, so one flipped bit breaks
            // that image's checksum.
            compact[300] = static_cast<std::uint8_t>(compact[300] ^ 0x01);
        }
        if (c.extendedBroken) {
            extended[300] = static_cast<std::uint8_t>(extended[300] ^ 0x01);
        }
        EXPECT_EQ(SelectedImageIntact(compact, extended), c.intact) << int{c.highNibble};
    }
}

// savedLength is the size of the image ImageToSave picks after judging a file of length bytes that
// starts with byte0.
struct SaveCase {
    std::size_t length;
    std::uint8_t byte0;
    std::size_t savedLength;
    bool leadingBytesOfFile;  // the saved image is the file's own first bytes
};

TEST(LoadThenSave, TheMarkerInTheFileDecidesWhatSaveWrites) {
    const SaveCase cases[] = {
        {10376, 0x05, 10376, true},   // plain compact file comes back byte for byte
        {11772, 0x45, 11772, true},   // marked extended file comes back byte for byte
        {11772, 0x05, 10376, false},  // unmarked extended file saves as compact
        {10376, 0x45, 11772, false},  // marked compact file saves as extended
        {11000, 0x05, 10376, true},   // extra bytes are dropped
    };
    for (const SaveCase& sc : cases) {
        SCOPED_TRACE(testing::Message() << sc.length << " bytes, byte 0 " << int{sc.byte0});
        const Bytes file = MakeFile(sc.length, true, sc.byte0);
        const JudgedFile judged = JudgeConfigurationFile(file);
        ASSERT_EQ(judged.outcome, LoadOutcome::Loaded);
        const auto saved = ImageToSave(judged.compact, judged.extended);
        EXPECT_EQ(saved.size(), sc.savedLength);
        // The size check keeps std::equal from reading past a file shorter than the saved image,
        // such as the marked 10376-byte file that saves as 11772 bytes.
        const bool leading =
            saved.size() <= file.size() && std::equal(saved.begin(), saved.end(), file.begin());
        EXPECT_EQ(leading, sc.leadingBytesOfFile);
        // Byte 0 survives every path, since the conversion to extended ORs in 0x40, which 0x45
        // already has.
        EXPECT_EQ(saved[0], sc.byte0);
    }
}

}  // namespace
}  // namespace tessera
