/*
 * Turns raw file bytes into a JudgedFile and uses the compact image's byte-0 marker to choose
 * which in-memory image Save writes and which one the post-download check verifies. The layout
 * comes from length alone, and any bytes past that layout's size are ignored.
 */
#include "image/ConfigFile.h"

#include <algorithm>

#include "image/Checksum.h"
#include "image/Conversion.h"

namespace tessera {

JudgedFile JudgeConfigurationFile(std::span<const std::uint8_t> fileBytes) {
    JudgedFile judged;
    // Lengths are tested from the larger layout down, so a file of 11772 bytes or more is read as
    // extended whatever its marker says.
    if (fileBytes.size() >= kExtendedSize) {
        judged.layoutRead = Layout::Extended;
        std::copy_n(fileBytes.begin(), kExtendedSize, judged.extended.begin());
        judged.computed = ComputeChecksum(judged.extended, Layout::Extended);
        judged.stored = StoredChecksum(judged.extended, Layout::Extended);
        ExtendedToCompact(judged.extended, judged.compact);
    } else if (fileBytes.size() >= kCompactSize) {
        judged.layoutRead = Layout::Compact;
        std::copy_n(fileBytes.begin(), kCompactSize, judged.compact.begin());
        judged.computed = ComputeChecksum(judged.compact, Layout::Compact);
        judged.stored = StoredChecksum(judged.compact, Layout::Compact);
        CompactToExtended(judged.compact, judged.extended);
    } else {
        judged.outcome = LoadOutcome::Invalid;
        return judged;
    }
    // Only the image as read can mismatch, since the conversion stores a fresh checksum in the
    // other image, and both images are filled either way.
    judged.outcome =
        judged.computed == judged.stored ? LoadOutcome::Loaded : LoadOutcome::ChecksumMismatch;
    return judged;
}

std::span<const std::uint8_t> ImageToSave(const CompactImage& compact,
                                          const ExtendedImage& extended) {
    // For example, byte 0 = 0x45 selects the extended image, and 0x05 selects the compact one.
    if (LayoutOf(compact) == Layout::Extended) {
        return extended;
    }
    return compact;
}

bool SelectedImageIntact(const CompactImage& compact, const ExtendedImage& extended) {
    const Layout layout = LayoutOf(compact);
    return layout == Layout::Extended ? ChecksumMatches(extended, layout)
                                      : ChecksumMatches(compact, layout);
}

}  // namespace tessera
