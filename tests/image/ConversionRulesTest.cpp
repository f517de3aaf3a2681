// The data-dependent rules of the conversions: entry selection by kind, kind substitution,
// label renumbering, the layout marker, and the compact round trip.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "image/Checksum.h"
#include "image/Conversion.h"
#include "tests/image/ImagePatterns.h"

namespace tessera {
namespace {

using Kinds = std::array<std::uint8_t, 10>;

// Offset of the ten entry kinds, one byte per entry, in each layout.
constexpr std::size_t kCompactKinds = 48;
constexpr std::size_t kExtendedKinds = 52;

// Each entry is 384 bytes; the tables start at 68 in compact and 72 in extended.
std::size_t CompactEntry(std::size_t k) {
    return 68 + 384 * k;
}
std::size_t ExtendedEntry(std::size_t k) {
    return 72 + 384 * k;
}
// Compact output record j, 232 bytes each, starting from 3908.
std::size_t CompactRecord(std::size_t j) {
    return 3908 + 232 * j;
}

// Reads the ten kind bytes starting at offset at.
template <std::size_t N>
Kinds KindsAt(const std::array<std::uint8_t, N>& image, std::size_t at) {
    Kinds kinds{};
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(at), 10, kinds.begin());
    return kinds;
}

TEST(SelectCompactEntries, ChoosesByKindsOfEntriesFourToSeven) {
    struct Case {
        Kinds kinds;
        std::size_t s1, s2, s3;
    };
    // The rows show the rules. s1 is the first entry among 4 to 7 of kind 0, else 4. s2 is the
    // first of kind 2 searching upward, else 6. s3 is the last of kind 2, found by searching
    // downward, else 7. For example, kinds 9, 2, 2, 9 give s2 = 5 and s3 = 6.
    const Case cases[] = {
        {{9, 9, 9, 9, 0, 0, 2, 2, 9, 9}, 4, 6, 7},
        {{9, 9, 9, 9, 2, 2, 2, 2, 9, 9}, 4, 4, 7},  // no 0: s1 keeps its default
        {{9, 9, 9, 9, 0, 2, 9, 9, 9, 9}, 4, 5, 5},  // one entry chosen twice
        {{9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 4, 6, 7},  // neither 0 nor 2: the defaults
        {{0, 2, 0, 2, 9, 9, 9, 9, 0, 2}, 4, 6, 7},  // kinds outside 4..7 are not searched
        {{9, 9, 9, 9, 9, 0, 0, 9, 9, 9}, 5, 6, 7},  // the first 0 wins
        {{9, 9, 9, 9, 2, 9, 9, 2, 9, 9}, 4, 4, 7},
        {{9, 9, 9, 9, 9, 2, 2, 9, 9, 9}, 4, 5, 6},  // s3 searches downward
        {{9, 9, 9, 9, 9, 9, 9, 0, 9, 9}, 7, 6, 7},
        {{9, 9, 9, 9, 20, 23, 30, 1, 9, 9}, 4, 6, 7},
    };
    for (const Case& c : cases) {
        CompactImage image{};
        std::copy(c.kinds.begin(), c.kinds.end(), image.begin() + kCompactKinds);
        const EntrySelection s = SelectCompactEntries(image);
        EXPECT_EQ(s.s1, c.s1) << testing::PrintToString(c.kinds);
        EXPECT_EQ(s.s2, c.s2) << testing::PrintToString(c.kinds);
        EXPECT_EQ(s.s3, c.s3) << testing::PrintToString(c.kinds);
    }
}

TEST(ConversionKinds, ExtendedToCompactSubstitutes23OnlyInEntriesZeroAndOne) {
    // Compact kinds read extended kinds 0, 1, 4, 5, 6, 6, 7, 8, 9, 9, and 23 becomes 20 only in
    // positions 0 and 1. In row three that gives 20, 20, then 0, 2, 0, 0, 2, 2, 30, 30.
    const std::pair<Kinds, Kinds> cases[] = {
        {{23, 23, 23, 23, 23, 23, 23, 23, 23, 23}, {20, 20, 23, 23, 23, 23, 23, 23, 23, 23}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 4, 5, 6, 6, 7, 8, 9, 9}},
        {{20, 23, 30, 2, 0, 2, 0, 2, 2, 30}, {20, 20, 0, 2, 0, 0, 2, 2, 30, 30}},
        {{22, 24, 0, 0, 0, 0, 0, 0, 0, 0}, {22, 24, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [extendedKinds, compactKinds] : cases) {
        ExtendedImage e{};
        std::copy(extendedKinds.begin(), extendedKinds.end(), e.begin() + kExtendedKinds);
        CompactImage c{};
        ExtendedToCompact(e, c);
        EXPECT_EQ(KindsAt(c, kCompactKinds), compactKinds);
        CompactImage imported{};
        ExtendedToCompactForImport(e, imported);
        EXPECT_EQ(KindsAt(imported, kCompactKinds), compactKinds) << "the import too";
    }
}

TEST(ConversionKinds, CompactToExtendedAlwaysWritesFixedKindsSixToNine) {
    // Extended kinds read compact kinds 0, 1, 0, 1, 2, 3 and then the fixed 0, 2, 2, 30; nothing
    // is substituted in this direction, so 23 and 255 pass through.
    const std::pair<Kinds, Kinds> cases[] = {
        {{23, 23, 23, 23, 23, 23, 23, 23, 23, 23}, {23, 23, 23, 23, 23, 23, 0, 2, 2, 30}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 0, 1, 2, 3, 0, 2, 2, 30}},
        {{255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
         {255, 255, 255, 255, 255, 255, 0, 2, 2, 30}},
    };
    for (const auto& [compactKinds, extendedKinds] : cases) {
        CompactImage c{};
        std::copy(compactKinds.begin(), compactKinds.end(), c.begin() + kCompactKinds);
        ExtendedImage e{};
        CompactToExtended(c, e);
        EXPECT_EQ(KindsAt(e, kExtendedKinds), extendedKinds);
    }
}

TEST(ConversionMarker, CompactToExtendedOrsTheMarkerExtendedToCompactCopiesByteZero) {
    // The marker 0x40 is ORed in, so bytes that already have that bit, such as 0x4F and 0xFF, stay
    // the same, while 0x92 becomes 0xD2.
    const std::pair<std::uint8_t, std::uint8_t> toExtended[] = {
        {0x03, 0x43}, {0x92, 0xD2}, {0x00, 0x40}, {0x4F, 0x4F}, {0xFF, 0xFF}, {0x30, 0x70},
    };
    for (const auto& [compact0, extended0] : toExtended) {
        CompactImage c{};
        c[0] = compact0;
        ExtendedImage e{};
        CompactToExtended(c, e);
        EXPECT_EQ(e[0], extended0) << "compact byte 0 = " << int{compact0};
        EXPECT_TRUE(ChecksumMatches(e, Layout::Extended));
    }
    // Both extended-to-compact conversions copy byte 0 whole, marker and all.
    for (const std::uint8_t extended0 : std::array<std::uint8_t, 4>{0x4A, 0x0A, 0x92, 0x40}) {
        ExtendedImage e{};
        e[0] = extended0;
        CompactImage c{};
        ExtendedToCompact(e, c);
        EXPECT_EQ(c[0], extended0);
        CompactImage imported{};
        ExtendedToCompactForImport(e, imported);
        EXPECT_EQ(imported[0], extended0);
    }
}

// A label of seven bytes plus the byte after it, and what each direction makes of it in an
// entry that is renumbered; '#' stands for the new entry number's digit.
struct LabelCase {
    const char* label;       // 8 bytes: the label and the first byte after it
    const char* toExtended;  // CompactToExtended
    const char* toCompact;   // ExtendedToCompact
};

// The rows show the rules: only the first digit within the seven label bytes is rewritten. Toward
// extended it becomes the new digit. Toward compact, if the next label byte is '0', the digit
// becomes a space and that '0' becomes the new digit. The eighth byte is not part of the label, so
// a '7' at position 6 followed by '0' is rewritten in place.
const LabelCase kLabels[] = {
    {"Out 3  x", "Out #  x", "Out #  x"},
    {"Win 10 x", "Win #0 x", "Win  # x"},  // a 10 becomes a space and the digit in compact
    {"ABCDEF70", "ABCDEF#0", "ABCDEF#0"},  // position 6: in place, byte 7 is not the label's
    {"No digt0", "No digt0", "No digt0"},
    {"/:     x", "/:     x", "/:     x"},  // the neighbours of '0' and '9' are not digits
    {"0abc   x", "#abc   x", "#abc   x"},
    {"00     x", "#0     x", " #     x"},
    {"12     x", "#2     x", "#2     x"},  // only the first digit changes
    {"A20B   x", "A#0B   x", "A #B   x"},  // any digit followed by 0 is split, not only 1
    {"abcde10x", "abcde#0x", "abcde #x"},
    {"9      x", "#      x", "#      x"},
};
constexpr std::size_t kLabelCaseCount = std::size(kLabels);

std::string LabelAt(std::span<const std::uint8_t> image, std::size_t at) {
    return std::string(image.begin() + static_cast<std::ptrdiff_t>(at),
                       image.begin() + static_cast<std::ptrdiff_t>(at + 8));
}

void PutLabel(std::span<std::uint8_t> image, std::size_t at, const char* label) {
    std::copy_n(label, 8, image.begin() + static_cast<std::ptrdiff_t>(at));
}

// Entry k gets the digit '1' + k, so entry 2 shows '3' and entry 8 shows '9'.
std::string Numbered(const char* pattern, std::size_t entry) {
    std::string text(pattern);
    for (char& ch : text) {
        if (ch == '#') {
            ch = static_cast<char>('1' + entry);
        }
    }
    return text;
}

// Every source entry carries the same labels, sub-block m the case (round + m), so each
// destination entry shows what its own number does to them.
TEST(LabelRenumbering, EntriesTwoToEightGetTheirNumberZeroOneAndNineKeepTheirs) {
    for (std::size_t round = 0; round < kLabelCaseCount; ++round) {
        // Rotating by round puts every case in every sub-block over the rounds.
        const auto caseOf = [&](std::size_t m) { return kLabels[(round + m) % kLabelCaseCount]; };
        CompactImage c{};
        ExtendedImage e{};
        for (std::size_t k = 0; k < 10; ++k) {
            for (std::size_t m = 0; m < 4; ++m) {
                PutLabel(c, CompactEntry(k) + 96 * m, caseOf(m).label);
                PutLabel(e, ExtendedEntry(k) + 96 * m, caseOf(m).label);
            }
        }
        ExtendedImage toExtended{};
        CompactToExtended(c, toExtended);
        CompactImage toCompact{};
        ExtendedToCompact(e, toCompact);

        for (std::size_t k = 0; k < 10; ++k) {
            // Only entries 2 to 8 are renumbered; entries 0, 1 and 9 must keep the label byte for
            // byte.
            const bool renumbered = k >= 2 && k <= 8;
            for (std::size_t m = 0; m < 4; ++m) {
                const LabelCase& lc = caseOf(m);
                SCOPED_TRACE(testing::Message() << "entry " << k << " sub-block " << m
                                                << " label \"" << lc.label << "\"");
                EXPECT_EQ(LabelAt(toExtended, ExtendedEntry(k) + 96 * m),
                          renumbered ? Numbered(lc.toExtended, k) : std::string(lc.label));
                EXPECT_EQ(LabelAt(toCompact, CompactEntry(k) + 96 * m),
                          renumbered ? Numbered(lc.toCompact, k) : std::string(lc.label));
            }
        }
    }
}

TEST(LabelRenumbering, ImportRenumbersNothing) {
    ExtendedImage e{};
    for (std::size_t k = 0; k < 10; ++k) {
        // A label the compact direction would split, so any renumbering would show.
        PutLabel(e, ExtendedEntry(k), "Win 10 x");
    }
    CompactImage c{};
    ExtendedToCompactForImport(e, c);
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(LabelAt(c, CompactEntry(k)), "Win 10 x") << "entry " << k;
    }
}

// A compact image labelled so that every rewrite shows: sub-block m of entry k reads "Ek.m" with
// single digits followed by letters, never by a 0.
CompactImage LabelledCompact(std::uint32_t seed, const std::array<std::uint8_t, 4>& kinds47) {
    CompactImage c;
    test::FillPattern(c, seed);
    for (std::size_t k = 0; k < 10; ++k) {
        for (std::size_t m = 0; m < 4; ++m) {
            // Digit k at position 5 is followed by a letter, so renumbering only overwrites
            // position 5.
            const char label[8] = {
                'E', 'n', 't', 'r', 'y', static_cast<char>('0' + k), static_cast<char>('a' + m),
                'z'};
            PutLabel(c, CompactEntry(k) + 96 * m, label);
        }
    }
    c[kCompactKinds] = 23;  // comes back as 20
    // The kinds of entries 4 to 7 decide which compact entries fill extended entries 6 to 8.
    std::copy(kinds47.begin(), kinds47.end(), c.begin() + kCompactKinds + 4);
    return c;
}

// The compact image expected back from compact -> extended -> compact, as the relation reads.
CompactImage ExpectedRoundTrip(const CompactImage& c, std::size_t s1, std::size_t s2,
                               std::size_t s3, const CompactImage& priorTail) {
    CompactImage x{};
    std::copy_n(c.begin(), 17, x.begin());
    // Compact to extended ORs the marker into byte 0, and the way back copies it.
    x[0] = static_cast<std::uint8_t>(c[0] | 0x40);
    for (std::size_t g = 0; g < 4; ++g) {  // (a, b, c, d) comes back as (a, a, c, d)
        x[17 + 4 * g] = c[17 + 4 * g];
        x[18 + 4 * g] = c[17 + 4 * g];
        x[19 + 4 * g] = c[19 + 4 * g];
        x[20 + 4 * g] = c[20 + 4 * g];
    }
    std::copy_n(c.begin() + 33, 15, x.begin() + 33);
    // Kinds come back with 23 turned to 20 in positions 0 and 1 and kinds 2 and 3 unchanged. The
    // fixed extended kinds 0, 2, 2, 30 are then spread as 0, 0, 2, 2, 30, 30.
    const Kinds kinds = {c[48] == 23 ? std::uint8_t{20} : c[48],
                         c[49] == 23 ? std::uint8_t{20} : c[49],
                         c[50],
                         c[51],
                         0,
                         0,
                         2,
                         2,
                         30,
                         30};
    std::copy(kinds.begin(), kinds.end(), x.begin() + 48);
    std::copy_n(c.begin() + 58, 10, x.begin() + 58);
    // The reverse conversion sets these two header bytes to zero.
    x[62] = 0;
    x[63] = 0;
    // Traced through both maps: compact entries 4 and 5 both come from extended entry 6, which
    // held compact s1. Entries 6 and 7 come from extended 7 and 8, which held s2 and s3. Entries 8
    // and 9 come from extended 9, which held compact 9.
    const std::size_t entrySource[10] = {0, 1, 2, 3, s1, s1, s2, s3, 9, 9};
    for (std::size_t k = 0; k < 10; ++k) {
        std::copy_n(c.begin() + static_cast<std::ptrdiff_t>(CompactEntry(entrySource[k])), 384,
                    x.begin() + static_cast<std::ptrdiff_t>(CompactEntry(k)));
        if (k >= 2 && k <= 8) {
            for (std::size_t m = 0; m < 4; ++m) {
                // The second renumbering writes the final entry's own digit over position 5.
                x[CompactEntry(k) + 96 * m + 5] = static_cast<std::uint8_t>('1' + k);
            }
        }
    }
    // Records 16 and 17 both come from compact record 12 + s1, records 18 and 19 from 12 + s2 and
    // 12 + s3, and records 20 and 21 from record 21.
    const std::size_t recordSource[22] = {0,       1,       2,       3,       4,  5,  6,  7,
                                          8,       9,       10,      11,      12, 13, 14, 15,
                                          12 + s1, 12 + s1, 12 + s2, 12 + s3, 21, 21};
    for (std::size_t j = 0; j < 22; ++j) {
        std::copy_n(c.begin() + static_cast<std::ptrdiff_t>(CompactRecord(recordSource[j])), 232,
                    x.begin() + static_cast<std::ptrdiff_t>(CompactRecord(j)));
    }
    std::copy_n(c.begin() + 9012, 1360, x.begin() + 9012);
    // The sum covers only the bytes before 10372, so restoring the tail afterwards leaves it
    // valid.
    UpdateChecksum(x, Layout::Compact);
    // ExtendedToCompact never writes the tail, so the tail keeps whatever the destination held
    // before.
    x[10374] = priorTail[10374];
    x[10375] = priorTail[10375];
    return x;
}

TEST(RoundTrip, CompactToExtendedAndBackKeepsWhatTheRelationSays) {
    struct Case {
        std::array<std::uint8_t, 4> kinds47;
        std::size_t s1, s2, s3;
    };
    const Case cases[] = {
        {{0, 0, 2, 2}, 4, 6, 7}, {{2, 2, 2, 2}, 4, 4, 7}, {{0, 2, 9, 9}, 4, 5, 5},
        {{9, 9, 9, 9}, 4, 6, 7}, {{9, 2, 0, 9}, 6, 5, 5},
    };
    for (const Case& rc : cases) {
        SCOPED_TRACE(testing::PrintToString(rc.kinds47));
        const CompactImage original = LabelledCompact(3, rc.kinds47);
        ExtendedImage e{};
        CompactToExtended(original, e);
        CompactImage back;
        // Prefilled so that the untouched tail is seen to survive.
        test::FillPattern(back, 99);
        const CompactImage prior = back;
        ExtendedToCompact(e, back);

        const CompactImage expected = ExpectedRoundTrip(original, rc.s1, rc.s2, rc.s3, prior);
        // Stops at the first differing byte, so each case reports one failure.
        for (std::size_t i = 0; i < kCompactSize; ++i) {
            if (back[i] != expected[i]) {
                ADD_FAILURE() << "first difference at byte " << i << ": " << int{back[i]}
                              << " expected " << int{expected[i]};
                break;
            }
        }
    }
}

TEST(RoundTrip, ExtendedToCompactLeavesTheMarkerForSave) {
    ExtendedImage e;
    test::FillPattern(e, 8);
    e[0] = 0x47;
    CompactImage c{};
    ExtendedToCompact(e, c);
    // The compact image keeps 0x47, so LayoutOf reports Extended and the extended image is the one
    // chosen for saving. The compact checksum still matches because byte 0's high nibble is
    // masked.
    EXPECT_EQ(LayoutOf(c), Layout::Extended);
    EXPECT_TRUE(ChecksumMatches(c, Layout::Compact));
}

}  // namespace
}  // namespace tessera
