/*
 * Compares two images byte by byte in one layout and groups the differences for reporting.
 * DiffImages first checks each of the eight outputs through its array A and array B records. It
 * then walks every other byte, skipping the output arrays, the checksum word and byte 0's high
 * nibble, and merges adjacent differing bytes that share a RegionName. RegionName maps an offset
 * to a region through the layout's offsets, and DifferingRecordFields splits one output record's
 * differences into field names and unnamed byte runs.
 */
#include "image/ConfigDiff.h"

#include <string>

#include "image/OutputRecord.h"

namespace tessera {
namespace {

std::string Indexed(const char* what, std::size_t index) {
    return std::string(what) + ' ' + std::to_string(index);
}

// Output arrays A and B: their records are reported output by output, not as ranges.
bool InOutputArrays(const LayoutOffsets& at, std::size_t offset) {
    // Covers arrays A and B together: each holds eight 48-byte records, or 384 bytes, so compact
    // offsets 9012..9779 fall inside.
    return offset >= at.outputArea && offset < at.outputArea + 2 * kOutputArrayBOffset;
}

bool InChecksumWord(const LayoutOffsets& at, std::size_t offset) {
    return offset == at.checksum || offset == at.checksum + 1;
}

// Byte 0's high nibble marks the layout; only its low nibble is configuration.
bool ByteDiffers(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                 std::size_t offset) {
    if (offset == 0) {
        // Only the low nibble counts, so 0x43 and 0x03 compare equal while 0x43 and 0x44 do not.
        return ((a[0] ^ b[0]) & kLowNibbleMask) != 0;
    }
    return a[offset] != b[offset];
}

// An output differs when any byte of either its array A record or its array B record differs.
bool OutputDiffers(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                   const LayoutOffsets& at, std::size_t k) {
    for (const std::size_t record : {at.outputA(k), at.outputB(k)}) {
        for (std::size_t i = record; i < record + kOutputRecordLength; ++i) {
            if (a[i] != b[i]) {
                return true;
            }
        }
    }
    return false;
}

std::string EntryRegion(std::size_t within, std::size_t entry) {
    // within is the offset inside one 384-byte entry. For example, within 100 gives sub-block 1,
    // and 100 % 96 = 4 < 7 marks it as a label byte.
    const std::size_t subBlock = within / kSubBlockLength;
    std::string name = Indexed("entry", entry) + ' ' + Indexed("sub-block", subBlock);
    if (within % kSubBlockLength < kLabelLength) {
        name += " label";
    }
    return name;
}

struct RecordField {
    std::size_t offset;
    std::size_t length;
    const char* name;
};

// The record's fields by what they hold; the bytes between them are unnamed.
constexpr RecordField kRecordFields[] = {
    {output_record::kByte0, 1, "byte 0"},
    {output_record::kByte1, 1, "byte 1"},
    {output_record::kTiming2, 2, "timing at 2"},
    {output_record::kWord4, 2, "word at 4"},
    {output_record::kWord6, 2, "word at 6"},
    {output_record::kTiming8, 2, "timing at 8"},
    {output_record::kByte10, 1, "byte 10"},
    {output_record::kByte11, 1, "byte 11"},
    {output_record::kWord12, 2, "word at 12"},
    {output_record::kActiveLines, 2, "active lines"},
    {output_record::kTotalLines, 2, "total lines"},
    {output_record::kVerticalRate, 2, "vertical rate"},
    {output_record::kActivePixels, 2, "active pixels"},
    {output_record::kTotalPixels, 2, "total pixels"},
    {output_record::kTiming24, 2, "timing at 24"},
    {output_record::kPixelClock, 4, "pixel clock"},
    {output_record::kWord32, 2, "word at 32"},
    {output_record::kWord34, 2, "word at 34"},
};

// Searches linearly for the field covering record byte within, and returns nullptr for bytes
// between fields, which the caller collects into runs.
const RecordField* FieldAt(std::size_t within) {
    for (const RecordField& field : kRecordFields) {
        if (within >= field.offset && within < field.offset + field.length) {
            return &field;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> DifferingRecordFields(std::span<const std::uint8_t> a,
                                               std::span<const std::uint8_t> b,
                                               std::size_t record) {
    std::vector<std::string> names;
    std::size_t unnamedFirst = kOutputRecordLength;  // start of the unnamed run being collected
    std::size_t unnamedLast = 0;
    const auto flushUnnamed = [&] {
        if (unnamedFirst == kOutputRecordLength) {
            return;
        }
        names.push_back(unnamedFirst == unnamedLast ? "byte " + std::to_string(unnamedFirst)
                                                    : "bytes " + std::to_string(unnamedFirst) +
                                                          "-" + std::to_string(unnamedLast));
        unnamedFirst = kOutputRecordLength;
    };
    const RecordField* lastNamed = nullptr;
    for (std::size_t i = 0; i < kOutputRecordLength; ++i) {
        if (a[record + i] == b[record + i]) {
            continue;
        }
        const RecordField* field = FieldAt(i);
        if (field == nullptr) {
            // A gap closes the open run: if unnamed bytes 36 and 38 differ while 37 is equal, the
            // result is "byte 36" and "byte 38", not one range.
            if (unnamedFirst != kOutputRecordLength && unnamedLast + 1 != i) {
                flushUnnamed();
            }
            if (unnamedFirst == kOutputRecordLength) {
                unnamedFirst = i;
            }
            unnamedLast = i;
            continue;
        }
        flushUnnamed();
        // A multi-byte field that differs in several bytes is named once, because its bytes are
        // scanned one after another.
        if (field != lastNamed) {
            names.emplace_back(field->name);
            lastNamed = field;
        }
    }
    flushUnnamed();
    return names;
}

std::string RegionName(Layout layout, std::size_t offset) {
    const LayoutOffsets& at = OffsetsOf(layout);
    // This is checked before the header test, so byte 4 gets its own name rather than "header".
    if (offset == kOutputModeOffset) {
        return "output mode";
    }
    if (offset < kHeaderLength) {
        return "header";
    }
    if (offset >= at.groupBlock && offset < at.group(kGroupCount)) {
        // Compact example: offset 21 gives (21 - 17) / 4 = 1, so "group 1".
        return Indexed("group", (offset - at.groupBlock) / at.groupLength);
    }
    if (offset >= at.kindBytes && offset < at.kind(kEntryCount)) {
        return Indexed("entry kind", offset - at.kindBytes);
    }
    if (offset >= at.entryTable && offset < at.recordArea) {
        const std::size_t within = offset - at.entryTable;
        // Compact example: offset 1320 lies 1252 bytes into the table, which is entry 1252 / 384 =
        // 3 and 100 bytes in, giving "entry 3 sub-block 1 label".
        return EntryRegion(within % kEntryLength, within / kEntryLength);
    }
    if (offset >= at.recordArea && offset < at.outputArea) {
        return Indexed("record", (offset - at.recordArea) / kRecordLength);
    }
    if (offset >= at.outputArea && offset < at.checksum) {
        return InOutputArrays(at, offset) ? "output records" : "output area";
    }
    if (offset >= at.checksum + 2 && offset < at.size) {
        return "tail";
    }
    if (InChecksumWord(at, offset)) {
        return "checksum";
    }
    // Bytes between named regions, such as compact 33..47 and 58..67, fall through to here.
    return "opaque";
}

ConfigDiff DiffImages(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                      Layout layout) {
    const LayoutOffsets& at = OffsetsOf(layout);
    ConfigDiff diff;
    diff.layout = layout;
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        if (OutputDiffers(a, b, at, k)) {
            diff.outputs.push_back(k);
        }
    }
    for (std::size_t offset = 0; offset < at.size; ++offset) {
        if (InOutputArrays(at, offset) || InChecksumWord(at, offset) ||
            !ByteDiffers(a, b, offset)) {
            continue;
        }
        std::string region = RegionName(layout, offset);
        // A range grows only while bytes are consecutive and share a region name. For example,
        // compact bytes 20 and 21 differing give "group 0" 20..20 and "group 1" 21..21, and
        // skipped bytes keep ranges from merging across the output arrays.
        const bool extends = !diff.ranges.empty() && diff.ranges.back().last + 1 == offset &&
                             diff.ranges.back().region == region;
        if (extends) {
            diff.ranges.back().last = offset;
        } else {
            diff.ranges.push_back({offset, offset, std::move(region)});
        }
    }
    return diff;
}

std::span<const std::uint8_t> ImageIn(const JudgedFile& file, Layout layout) {
    if (layout == Layout::Extended) {
        return file.extended;
    }
    return file.compact;
}

ConfigDiff DiffLoadedFiles(const JudgedFile& a, const JudgedFile& b) {
    // When the layouts differ, both files are compared as extended, using the extended image
    // JudgeConfigurationFile built for the compact file by conversion.
    const Layout layout = a.layoutRead == b.layoutRead ? a.layoutRead : Layout::Extended;
    return DiffImages(ImageIn(a, layout), ImageIn(b, layout), layout);
}

}  // namespace tessera
