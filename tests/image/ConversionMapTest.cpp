// Every destination byte of each conversion against a map written out from the step lists,
// literal offsets and all, with later steps overwriting earlier ones.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "image/Conversion.h"
#include "tests/image/ImagePatterns.h"

namespace tessera {
namespace {

// For each destination byte of a conversion, records where its value should come from. Each call
// overwrites the earlier origin of the bytes it names, so steps applied in list order leave the
// last writer in place. Bytes never named stay Unwritten and are expected to keep their earlier
// content.
class OriginMap {
  public:
    enum class Kind { Unwritten, Source, SourceWithMarker, Constant, Checksum };
    struct Origin {
        Kind kind = Kind::Unwritten;
        // The source offset for Source kinds, the byte itself for Constant, and the field offset
        // for Checksum.
        std::size_t value = 0;
    };

    explicit OriginMap(std::size_t size) : origins_(size) {}

    void Copy(std::size_t destination, std::size_t length, std::size_t source) {
        for (std::size_t i = 0; i < length; ++i) {
            // at() throws on a destination past the map, so a step that overruns the image fails
            // the test instead of writing out of bounds.
            origins_.at(destination + i) = {Kind::Source, source + i};
        }
    }
    void Byte(std::size_t destination, std::size_t source) { Copy(destination, 1, source); }
    void Set(std::size_t destination, std::uint8_t value) {
        origins_.at(destination) = {Kind::Constant, value};
    }
    // Keeps the source offset left by an earlier Copy of byte 0 and changes only how it is
    // compared, so it must follow that copy.
    void MarkByte0() { origins_.at(0).kind = Kind::SourceWithMarker; }
    void Checksum(std::size_t field) {
        // Both bytes keep the field offset, so Expected can tell the low byte from the high.
        origins_.at(field) = {Kind::Checksum, field};
        origins_.at(field + 1) = {Kind::Checksum, field};
    }

    // Describes the first few bytes that differ from the map; unwritten bytes must equal
    // `unwritten` at the same place.
    std::string Mismatches(std::span<const std::uint8_t> destination,
                           std::span<const std::uint8_t> source,
                           std::span<const std::uint8_t> unwritten) const {
        std::ostringstream out;
        int shown = 0;
        // Stops after eight mismatches to keep the failure message short; an empty result means
        // every byte matched.
        for (std::size_t i = 0; i < origins_.size() && shown < 8; ++i) {
            const int expected = Expected(i, destination, source, unwritten);
            if (expected != destination[i]) {
                out << "byte " << i << ": " << int{destination[i]} << " expected " << expected
                    << "\n";
                ++shown;
            }
        }
        return out.str();
    }

    std::size_t CountUnwritten() const {
        std::size_t n = 0;
        for (const Origin& o : origins_) {
            n += o.kind == Kind::Unwritten ? 1 : 0;
        }
        return n;
    }

  private:
    int Expected(std::size_t i, std::span<const std::uint8_t> destination,
                 std::span<const std::uint8_t> source,
                 std::span<const std::uint8_t> unwritten) const {
        const Origin& o = origins_[i];
        switch (o.kind) {
            case Kind::Unwritten:
                return unwritten[i];
            case Kind::Source:
                return source[o.value];
            case Kind::SourceWithMarker:
                return source[o.value] | 0x40;
            case Kind::Constant:
                return static_cast<int>(o.value);
            case Kind::Checksum: {
                // The sum is recomputed from the destination as written, so a wrong byte anywhere
                // before the field also fails here.
                const std::uint16_t sum = test::ReferenceSum(destination, o.value);
                return i == o.value ? (sum & 0xFF) : (sum >> 8);
            }
        }
        // Not reached for the listed kinds; -1 never equals a byte, so reaching it would report a
        // mismatch.
        return -1;
    }

    std::vector<Origin> origins_;
};

// s1, s2 and s3 are the compact entries copied into extended entries 6, 7 and 8.
OriginMap CompactToExtendedMap(std::size_t s1, std::size_t s2, std::size_t s3) {
    OriginMap m(11772);
    m.Copy(0, 17, 0);
    // Each 4-byte compact group (a, b, c, d) becomes the 5-byte extended group (a, a, a, c, d),
    // and b is dropped.
    for (std::size_t g = 0; g < 4; ++g) {
        m.Byte(17 + 5 * g, 17 + 4 * g);
        m.Byte(18 + 5 * g, 17 + 4 * g);
        m.Byte(19 + 5 * g, 17 + 4 * g);
        m.Byte(20 + 5 * g, 19 + 4 * g);
        m.Byte(21 + 5 * g, 20 + 4 * g);
    }
    // One block copy shifts bytes 33 onward by four; the steps below overwrite parts of it.
    m.Copy(37, 3875, 33);
    // Extended kinds 2 to 5 repeat compact kinds 0 to 3, kinds 0 and 1 having come from the block
    // copy, and kinds 6 to 9 are fixed at 0, 2, 2, 30.
    m.Byte(54, 48);
    m.Byte(55, 49);
    m.Byte(56, 50);
    m.Byte(57, 51);
    m.Set(58, 0);
    m.Set(59, 2);
    m.Set(60, 2);
    m.Set(61, 30);
    // The first 1856 compact bytes from 3908 are written twice, at 3912 and again at 5768.
    m.Copy(3912, 1856, 3908);
    m.Copy(5768, 1856, 3908);
    // Entries start at 68 + 384k in compact and 72 + 384k in extended. This copy puts compact
    // entries 0 and 1 into extended entries 2 and 3, and the next 768-byte copy puts 2 and 3 into
    // 4 and 5.
    m.Copy(840, 768, 68);
    m.Copy(7624, 1856, 5764);
    m.Copy(1608, 768, 836);
    // Compact records start at 3908 + 232j, so 6692 + 232s is record 12 + s, taken along with
    // entry s.
    m.Copy(9480, 232, 6692 + 232 * s1);
    m.Copy(2376, 384, 68 + 384 * s1);
    m.Copy(9712, 232, 6692 + 232 * s2);
    m.Copy(2760, 384, 68 + 384 * s2);
    m.Copy(9944, 232, 6692 + 232 * s3);
    m.Copy(3144, 384, 68 + 384 * s3);
    // 8780 is compact record 21.
    m.Copy(10176, 232, 8780);
    m.Copy(10408, 1360, 9012);
    m.MarkByte0();
    m.Checksum(11768);
    return m;
}

// Steps 1 to 4 of the extended-to-compact list, shared with the import's reduced map.
void ExtendedToCompactHead(OriginMap& m) {
    m.Copy(0, 17, 0);
    // Reverses the widening: extended group (a, b, c, d, e) becomes compact (c, c, d, e).
    for (std::size_t g = 0; g < 4; ++g) {
        m.Byte(17 + 4 * g, 19 + 5 * g);
        m.Byte(18 + 4 * g, 19 + 5 * g);
        m.Byte(19 + 4 * g, 20 + 5 * g);
        m.Byte(20 + 4 * g, 21 + 5 * g);
    }
    m.Copy(33, 3875, 37);
    // Compact kinds 2 and 3 take extended kinds 4 and 5, kinds 4 and 5 both take extended kind 6,
    // and kinds 6 to 9 take extended kinds 7, 8, 9, 9. Kinds 0 and 1 arrive through the block
    // copy.
    m.Byte(50, 56);
    m.Byte(51, 57);
    m.Byte(52, 58);
    m.Byte(53, 58);
    m.Set(62, 0);
    m.Set(63, 0);
    m.Byte(54, 59);
    m.Byte(55, 60);
    m.Byte(56, 61);
    m.Byte(57, 61);
}

OriginMap ExtendedToCompactMap() {
    OriginMap m(10376);
    ExtendedToCompactHead(m);
    m.Copy(3908, 1856, 3912);
    m.Copy(5764, 1856, 7624);
    // Compact entries 2 and 3 take extended 4 and 5, entries 4 and 5 both take extended entry 6,
    // entries 6 and 7 take 7 and 8, and entry 8 takes 9. Entries 0, 1 and 9 come from the block
    // copy.
    m.Copy(836, 768, 1608);
    // Compact records 16 and 17 both take the same extended record, as do records 20 and 21.
    m.Copy(7620, 232, 9480);
    m.Copy(1604, 384, 2376);
    m.Copy(7852, 232, 9480);
    m.Copy(1988, 384, 2376);
    m.Copy(8084, 464, 9712);
    m.Copy(2372, 768, 2760);
    m.Copy(8548, 232, 10176);
    m.Copy(3140, 384, 3528);
    m.Copy(8780, 232, 10176);
    m.Copy(9012, 1360, 10408);
    m.Checksum(10372);
    return m;
}

OriginMap ExtendedToCompactForImportMap() {
    OriginMap m(10376);
    ExtendedToCompactHead(m);
    // Without the entry steps, the block copy feeds compact entry k from extended entry k. No
    // checksum is recorded, so the field has to come out zero.
    m.Copy(3908, 1856, 3912);
    m.Copy(5764, 1856, 7624);
    m.Copy(7620, 232, 9480);
    m.Copy(7852, 232, 9480);
    m.Copy(8084, 464, 9712);
    m.Copy(8548, 232, 10176);
    m.Copy(8780, 232, 10176);
    m.Copy(9012, 1360, 10408);
    return m;
}

// Label bytes without digits, so renumbering leaves them alone and the map is purely positional.
void ScrubLabelDigits(std::span<std::uint8_t> image, std::size_t entryTable) {
    // Ten entries of four 96-byte sub-blocks, each with a 7-byte label at its start; a digit d
    // becomes the letter d places after 'A'.
    for (std::size_t k = 0; k < 10; ++k) {
        for (std::size_t m = 0; m < 4; ++m) {
            for (std::size_t p = 0; p < 7; ++p) {
                auto& byte = image[entryTable + 384 * k + 96 * m + p];
                if (byte >= '0' && byte <= '9') {
                    byte = static_cast<std::uint8_t>('A' + (byte - '0'));
                }
            }
        }
    }
}

// Kind 23 in entries 0 and 1 is substituted, which a positional map does not show.
void AvoidKind23(std::span<std::uint8_t> image, std::size_t kinds) {
    // Only the kind bytes of entries 0 and 1 are touched; a 23 in later entries is left for the
    // map to check.
    for (std::size_t k = 0; k < 2; ++k) {
        if (image[kinds + k] == 23) {
            image[kinds + k] = 24;
        }
    }
}

struct Selection {
    // The kinds are written at compact offset 52, and s1, s2, s3 are the entries expected to be
    // chosen from them.
    std::uint8_t kinds[4];  // compact kinds of entries 4..7
    std::size_t s1, s2, s3;
};

const Selection kSelections[] = {
    {{0, 0, 2, 2}, 4, 6, 7},    {{2, 2, 2, 2}, 4, 4, 7}, {{0, 2, 9, 9}, 4, 5, 5},
    {{9, 9, 9, 9}, 4, 6, 7},    {{9, 9, 9, 0}, 7, 6, 7}, {{2, 0, 0, 9}, 5, 4, 4},
    {{30, 20, 2, 23}, 4, 6, 6},
};

TEST(CompactToExtendedMap, EveryByteComesFromWhereTheStepsSay) {
    for (const Selection& sel : kSelections) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << "kinds " << int{sel.kinds[0]} << "," << int{sel.kinds[1]} << ","
                         << int{sel.kinds[2]} << "," << int{sel.kinds[3]} << " seed " << seed);
            CompactImage c;
            test::FillPattern(c, seed);
            // The compact entry table starts at 68.
            ScrubLabelDigits(c, 68);
            std::copy(std::begin(sel.kinds), std::end(sel.kinds), c.begin() + 52);
            const CompactImage source = c;
            ExtendedImage e;
            // The destination gets different filler, so untouched bytes can be checked against
            // before.
            test::FillPattern(e, seed + 100);
            const ExtendedImage before = e;

            CompactToExtended(c, e);

            const OriginMap map = CompactToExtendedMap(sel.s1, sel.s2, sel.s3);
            EXPECT_EQ(map.CountUnwritten(), 2u) << "only the tail is left alone";
            EXPECT_EQ(map.Mismatches(e, c, before), "");
            EXPECT_EQ(c, source) << "the source is never written";
        }
    }
}

TEST(ExtendedToCompactMap, EveryByteComesFromWhereTheStepsSay) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        ExtendedImage e;
        test::FillPattern(e, seed);
        // Extended entry table at 72 and kinds at 52.
        ScrubLabelDigits(e, 72);
        AvoidKind23(e, 52);
        const ExtendedImage source = e;
        CompactImage c;
        test::FillPattern(c, seed + 100);
        const CompactImage before = c;

        ExtendedToCompact(e, c);

        const OriginMap map = ExtendedToCompactMap();
        EXPECT_EQ(map.CountUnwritten(), 2u) << "only the tail is left alone";
        EXPECT_EQ(map.Mismatches(c, e, before), "");
        EXPECT_EQ(e, source) << "the source is never written";
    }
}

TEST(ExtendedToCompactForImportMap, WritesTheReducedMapAndZerosEverythingElse) {
    const CompactImage zeros{};
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        ExtendedImage e;
        test::FillPattern(e, seed);
        AvoidKind23(e, 52);  // labels keep their digits: the import renumbers nothing
        const ExtendedImage source = e;
        CompactImage c;
        c.fill(0xA5);  // stale bytes from an earlier import must not survive

        ExtendedToCompactForImport(e, c);

        const OriginMap map = ExtendedToCompactForImportMap();
        // With zeros as the unwritten expectation, every byte outside the reduced map, the
        // checksum field and tail included, must be cleared.
        EXPECT_EQ(map.Mismatches(c, e, zeros), "");
        EXPECT_EQ(c[10372], 0);
        EXPECT_EQ(c[10373], 0);
        EXPECT_EQ(e, source);
    }
}

}  // namespace
}  // namespace tessera
