/*
 * Checks the 16-bit image checksum and the layout choice made from byte 0. The sum adds byte pairs
 * as little-endian words modulo 0x10000 over the bytes before the checksum field, counting only
 * the low nibble of byte 0. ChecksumByMarker picks the layout from byte 0 and refuses buffers too
 * short for that layout. Each case builds a zeroed or patterned image, sums it, and compares the
 * result with a hand-worked value or with test::ReferenceSum. UpdateChecksum, StoredChecksum and
 * ChecksumMatches are checked together: write the field, read it back, then break one bit of it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "image/Checksum.h"
#include "tests/image/ImagePatterns.h"

namespace tessera {
namespace {

// One image given by its nonzero bytes, with the sum expected when its first kCompactSize bytes
// are read as compact and when the whole buffer is read as extended.
struct SumCase {
    const char* name;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // offset, value; rest zero
    std::uint16_t compact;                                    // expected sum, compact layout
    std::uint16_t extended;                                   // expected sum, extended layout
};

// Offsets named by what they are in each layout: 10372 is the compact checksum field but an
// ordinary summed byte of the extended layout.
const SumCase kSumCases[] = {
    {"all zero", {}, 0x0000, 0x0000},
    {"marker bits of byte 0 ignored", {{0, 0x4F}}, 0x000F, 0x000F},
    {"any high nibble of byte 0 ignored", {{0, 0xF3}}, 0x0003, 0x0003},
    {"byte 1 is the high byte of word 0", {{1, 0x80}}, 0x8000, 0x8000},
    {"little-endian words", {{2, 0x34}, {3, 0x12}}, 0x1234, 0x1234},
    {"wrap: 0xFFFF + 0x0002 = 0x0001", {{2, 0xFF}, {3, 0xFF}, {4, 0x02}}, 0x0001, 0x0001},
    {"last compact word counts", {{10370, 0x01}, {10371, 0x02}}, 0x0201, 0x0201},
    {"compact field and tail are not summed, extended sums them",
     {{10372, 0x01}, {10373, 0x00}, {10374, 0x10}, {10375, 0x00}},
     0x0000,
     0x0011},
    {"last extended word counts", {{11766, 0x22}, {11767, 0x11}}, 0x0000, 0x1122},
    {"extended field and tail are not summed",
     {{11768, 0xAA}, {11769, 0xBB}, {11770, 0xCC}, {11771, 0xDD}},
     0x0000,
     0x0000},
};

TEST(Checksum, SumsLittleEndianWordsOfTheSummedLengthOnly) {
    for (const SumCase& c : kSumCases) {
        SCOPED_TRACE(c.name);
        // Value-initialised, so every byte the case does not list is zero.
        ExtendedImage bytes{};
        for (const auto& [offset, value] : c.bytes) {
            bytes[offset] = value;
        }
        // Copy kept to prove that neither sum writes into the buffer.
        const ExtendedImage before = bytes;
        // Only the compact-length prefix goes to the compact sum, so the compact field and tail
        // bytes of the larger buffer are outside it.
        EXPECT_EQ(ComputeChecksum(std::span(bytes).first(kCompactSize), Layout::Compact),
                  c.compact);
        EXPECT_EQ(ComputeChecksum(bytes, Layout::Extended), c.extended);
        EXPECT_EQ(bytes, before) << "the sum must leave the image as it was";
    }
}

TEST(Checksum, AllOnesWrapsManyTimes) {
    CompactImage c;
    ExtendedImage e;
    c.fill(0xFF);
    e.fill(0xFF);
    // 0xFF0F for word 0, then 5185 (compact) or 5883 (extended) words of 0xFFFF.
    EXPECT_EQ(ComputeChecksum(c, Layout::Compact), 0xEACE);
    // Likewise 65295 - 5883 = 59412 = 0xE814.
    EXPECT_EQ(ComputeChecksum(e, Layout::Extended), 0xE814);
}

TEST(Checksum, AgreesWithLonghandSumOnVariedImages) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        ExtendedImage e;
        test::FillPattern(e, seed);
        // ReferenceSum is given each layout's checksum field offset, which is where the summed
        // bytes stop.
        EXPECT_EQ(ComputeChecksum(e, Layout::Extended), test::ReferenceSum(e, 11768));
        EXPECT_EQ(ComputeChecksum(std::span(e).first(kCompactSize), Layout::Compact),
                  test::ReferenceSum(e, 10372));
    }
}

TEST(Checksum, ByteZeroLowNibbleCountsHighNibbleDoesNot) {
    CompactImage c;
    test::FillPattern(c, 7);
    // Byte 0 is the low byte of word 0, so moving its low nibble from 5 to 6 adds exactly one to
    // the sum, while none of the high nibbles tried changes it.
    c[0] = 0x05;
    const std::uint16_t base = ComputeChecksum(c, Layout::Compact);
    for (const int high : {0x10, 0x40, 0x80, 0xF0}) {
        c[0] = static_cast<std::uint8_t>(0x05 | high);
        EXPECT_EQ(ComputeChecksum(c, Layout::Compact), base) << "high nibble " << high;
    }
    c[0] = 0x06;
    EXPECT_EQ(ComputeChecksum(c, Layout::Compact), static_cast<std::uint16_t>(base + 1));
}

TEST(Checksum, UpdateStoresLittleEndianAtTheFieldAndTouchesNothingElse) {
    for (const Layout layout : {Layout::Compact, Layout::Extended}) {
        // The checksum field offset of each layout.
        const std::size_t field = layout == Layout::Compact ? 10372 : 11768;
        ExtendedImage e;
        test::FillPattern(e, 3);
        // Byte 0 carries marker nibble 4, showing that the high nibble does not disturb the stored
        // sum in either layout.
        e[0] = 0x4A;
        // The compact case views only the first kCompactSize bytes of a larger buffer, so
        // comparing the whole buffer also proves nothing past the image is written.
        auto image = std::span(e).first(layout == Layout::Compact ? kCompactSize : kExtendedSize);
        ExtendedImage expected = e;
        const std::uint16_t sum = test::ReferenceSum(image, field);
        // The field holds the sum low byte first.
        expected[field] = static_cast<std::uint8_t>(sum & 0xFF);
        expected[field + 1] = static_cast<std::uint8_t>(sum >> 8);

        UpdateChecksum(image, layout);
        EXPECT_EQ(e, expected);
        EXPECT_TRUE(ChecksumMatches(image, layout));
        EXPECT_EQ(StoredChecksum(image, layout), sum);

        // Flip a bit of the high byte only, which a comparison of the low byte alone would miss.
        image[field + 1] = static_cast<std::uint8_t>(image[field + 1] ^ 0x01);
        EXPECT_FALSE(ChecksumMatches(image, layout)) << "the whole 16-bit field is compared";
    }
}

TEST(LayoutOf, OnlyMarkerFourInTheHighNibbleIsExtended) {
    const std::pair<std::uint8_t, Layout> cases[] = {
        {0x40, Layout::Extended}, {0x4F, Layout::Extended}, {0x44, Layout::Extended},
        {0x3F, Layout::Compact},  {0x50, Layout::Compact},  {0x00, Layout::Compact},
        {0xC4, Layout::Compact},  {0x04, Layout::Compact},  {0x14, Layout::Compact},
    };
    for (const auto& [byte0, layout] : cases) {
        // A second byte of 0x40 shows that only byte 0 is consulted; 0xC4 and 0x04 show that the
        // nibble must be exactly 4 and must sit in the high position.
        const std::uint8_t bytes[] = {byte0, 0x40};
        EXPECT_EQ(LayoutOf(bytes), layout) << "byte 0 = " << int{byte0};
    }
}

TEST(ChecksumByMarker, CompactSumsByteZeroWholeExtendedMasksIt) {
    ExtendedImage e;
    test::FillPattern(e, 11);

    CompactImage c;
    std::copy_n(e.begin(), kCompactSize, c.begin());
    // ComputeChecksum in the compact layout masks byte 0's high nibble, but ChecksumByMarker sums
    // compact byte 0 whole, so the two differ by that nibble: 0x12 adds 0x10 and 0xC2 adds 0xC0.
    c[0] = 0x12;
    const std::uint16_t compact = ComputeChecksum(c, Layout::Compact);
    EXPECT_EQ(ChecksumByMarker(c), static_cast<std::uint16_t>(compact + 0x10));
    c[0] = 0xC2;
    EXPECT_EQ(ChecksumByMarker(c), static_cast<std::uint16_t>(compact + 0xC0));
    c[0] = 0x02;
    EXPECT_EQ(ChecksumByMarker(c), compact);

    e[0] = 0x42;
    EXPECT_EQ(ChecksumByMarker(e), ComputeChecksum(e, Layout::Extended));
    e[0] = 0x02;  // without the marker an extended buffer is summed as compact
    // compact was taken from the same first bytes with byte 0 masked down to 0x02, so it equals
    // the compact-length sum of e.
    EXPECT_EQ(ChecksumByMarker(e), compact);
}

TEST(ChecksumByMarker, ReturnsNothingRatherThanReadPastAShortBuffer) {
    ExtendedImage e;
    test::FillPattern(e, 5);
    e[0] = 0x41;
    const std::span<const std::uint8_t> all(e);
    // A compact-length file carrying the marker asks for 11768 bytes it does not have.
    EXPECT_EQ(ChecksumByMarker(all.first(kCompactSize)), std::nullopt);
    // One byte short of the extended summed length still fails, while exactly 11768 bytes suffice
    // even though the field itself is absent.
    EXPECT_EQ(ChecksumByMarker(all.first(11767)), std::nullopt);
    EXPECT_TRUE(ChecksumByMarker(all.first(11768)).has_value());
    // An empty buffer has no byte 0 to read the marker from.
    EXPECT_EQ(ChecksumByMarker(all.first(0)), std::nullopt);

    e[0] = 0x01;
    // Without the marker the minimum is the compact summed length of 10372 bytes.
    EXPECT_EQ(ChecksumByMarker(all.first(10371)), std::nullopt);
    EXPECT_EQ(ChecksumByMarker(all.first(10372)), test::ReferenceSum(e, 10372));

    e[0] = 0x41;
    UpdateChecksum(e, Layout::Extended);
    EXPECT_TRUE(ChecksumByMarkerMatches(e, 11768));
    // The marker selects the extended layout, whose sum cannot be taken from a compact-length
    // buffer, so the match fails instead of reading past the end.
    EXPECT_FALSE(ChecksumByMarkerMatches(all.first(kCompactSize), 10372));
    EXPECT_FALSE(ChecksumByMarkerMatches(all.first(11769), 11768)) << "field past the end";
}

}  // namespace
}  // namespace tessera
