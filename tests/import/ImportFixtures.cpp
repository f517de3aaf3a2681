/*
 * Builds the tagged images the import tests start from and reads them back. Tag fills each output
 * record with its tag plus the output index. The Make functions produce tagged sample images in
 * compact form, or converted to extended form, each with a refreshed checksum. HoldingsIn and
 * HoldingsOf report which tagged records each local output now holds. SameOutsideOutputs and
 * RecordingHost let a test check that nothing changed outside the outputs and which messages were
 * shown.
 */
#include "ImportFixtures.h"

#include <algorithm>

#include "image/Checksum.h"
#include "image/Conversion.h"
#include "image/SampleImage.h"

namespace tessera::import_test {
namespace {

void Tag(std::span<std::uint8_t> image, const LayoutOffsets& layout, std::uint8_t tagA,
         std::uint8_t tagB) {
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        const auto at = [&](std::size_t offset) {
            return image.begin() + static_cast<std::ptrdiff_t>(offset);
        };
        // Both records of output k carry its index. For example, local output 2 is filled with
        // 0x42 in array A and 0x52 in array B.
        std::fill_n(at(layout.outputA(k)), kOutputRecordLength,
                    static_cast<std::uint8_t>(tagA + k));
        std::fill_n(at(layout.outputB(k)), kOutputRecordLength,
                    static_cast<std::uint8_t>(tagB + k));
    }
}

bool Filled(std::span<const std::uint8_t> image, std::size_t offset, std::uint8_t value) {
    return std::all_of(image.begin() + static_cast<std::ptrdiff_t>(offset),
                       image.begin() + static_cast<std::ptrdiff_t>(offset + kOutputRecordLength),
                       [value](std::uint8_t b) { return b == value; });
}

}  // namespace

LocalImages MakeLocal(std::uint8_t outputMode) {
    LocalImages images;
    images.compact = MakeSampleCompactImage(3);
    images.compact[kOutputModeOffset] = outputMode;
    Tag(images.compact, kCompact, kLocalTagA, kLocalTagB);
    // The checksum is refreshed after tagging, and only then is the extended image derived, so
    // both local images carry the same tagged outputs.
    UpdateChecksum(images.compact, Layout::Compact);
    CompactToExtended(images.compact, images.extended);
    return images;
}

CompactImage MakeImportCompact(std::uint8_t outputMode) {
    CompactImage image = MakeSampleCompactImage(7);
    image[kOutputModeOffset] = outputMode;
    Tag(image, kCompact, kImportTagA, kImportTagB);
    UpdateChecksum(image, Layout::Compact);
    return image;
}

ExtendedImage MakeImportExtended(std::uint8_t outputMode) {
    ExtendedImage image{};
    // Built by conversion, so the extended file holds exactly the compact import configuration.
    CompactToExtended(MakeImportCompact(outputMode), image);
    return image;
}

Holdings HoldingsIn(std::span<const std::uint8_t> image, Layout layout) {
    const LayoutOffsets& offsets = OffsetsOf(layout);
    Holdings holdings{};
    for (std::size_t d = 0; d < kOutputsPerArray; ++d) {
        // An output whose records match neither its own local tags nor any import pair stays
        // kMixed. This includes an A record taken from one output and a B record from another.
        holdings[d] = kMixed;
        if (Filled(image, offsets.outputA(d), static_cast<std::uint8_t>(kLocalTagA + d)) &&
            Filled(image, offsets.outputB(d), static_cast<std::uint8_t>(kLocalTagB + d))) {
            holdings[d] = kUntouched;
        }
        // Import pairs are checked after the local ones, so a match overrides kUntouched. For
        // example, local output 0 holding import output 3's records reports 3.
        for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
            if (Filled(image, offsets.outputA(d), static_cast<std::uint8_t>(kImportTagA + k)) &&
                Filled(image, offsets.outputB(d), static_cast<std::uint8_t>(kImportTagB + k))) {
                holdings[d] = static_cast<int>(k);
            }
        }
    }
    return holdings;
}

Holdings HoldingsOf(const LocalImages& images) {
    Holdings compact = HoldingsIn(images.compact, Layout::Compact);
    const Holdings extended = HoldingsIn(images.extended, Layout::Extended);
    for (std::size_t d = 0; d < kOutputsPerArray; ++d) {
        // An output counts only when both images agree, so a change made to one image alone shows
        // as kMixed.
        if (compact[d] != extended[d]) {
            compact[d] = kMixed;
        }
    }
    return compact;
}

bool SameOutsideOutputs(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                        Layout layout) {
    const LayoutOffsets& offsets = OffsetsOf(layout);
    // outputB(kOutputsPerArray) is the offset just past the last B record, so every byte from
    // outputArea up to there is ignored.
    const std::size_t outputsEnd = offsets.outputB(kOutputsPerArray);
    // Images of different lengths never count as the same.
    if (before.size() != after.size()) {
        return false;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool inOutputs = i >= offsets.outputArea && i < outputsEnd;
        // The two checksum bytes are skipped along with the outputs, since a checksum refreshed
        // over changed outputs will itself differ.
        const bool inChecksum = i == offsets.checksum || i == offsets.checksum + 1;
        if (!inOutputs && !inChecksum && before[i] != after[i]) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> RecordingHost::Texts() const {
    std::vector<std::string> texts;
    // Keeps the messages in the order shown and drops their icons.
    for (const auto& [text, icon] : messages) {
        texts.push_back(text);
    }
    return texts;
}

}  // namespace tessera::import_test
