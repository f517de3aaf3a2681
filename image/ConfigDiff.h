#pragma once
// What differs between two configurations: output by output, then the other byte ranges by the
// layout's named regions. The checksum word and byte 0's layout marker are bookkeeping, not
// configuration, so they never count.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/ConfigFile.h"
#include "image/Layout.h"

namespace tessera {

// One range of differing bytes inside one named region of the layout.
struct DiffRange {
    std::size_t first = 0;  // image offsets, both inclusive
    std::size_t last = 0;
    std::string region;  // "group 2", "entry 3 sub-block 1 label", ...
};

struct ConfigDiff {
    Layout layout = Layout::Compact;   // the layout both sides were compared in
    std::vector<std::size_t> outputs;  // outputs 0-7 whose array A or B record differs
    std::vector<DiffRange> ranges;     // every other difference, in offset order
    bool Same() const { return outputs.empty() && ranges.empty(); }
};

// Compares two images of `layout` (each at least that layout's size).
ConfigDiff DiffImages(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                      Layout layout);

// Compares two loaded files: in their layout when both have the same, otherwise in the extended
// layout, the compact file taken as Load converts it.
ConfigDiff DiffLoadedFiles(const JudgedFile& a, const JudgedFile& b);

// The image of `file` that DiffLoadedFiles compared in `layout`.
std::span<const std::uint8_t> ImageIn(const JudgedFile& file, Layout layout);

// Names of the fields that differ between the output records at `record` of `a` and `b`
// ("active pixels", "pixel clock", ...; unnamed bytes as "bytes 36-47"), in record order.
std::vector<std::string> DifferingRecordFields(std::span<const std::uint8_t> a,
                                               std::span<const std::uint8_t> b, std::size_t record);

// The name of the region holding `offset` in `layout`.
std::string RegionName(Layout layout, std::size_t offset);

}  // namespace tessera
