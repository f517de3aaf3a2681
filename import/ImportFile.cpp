/*
 * Judges an import file by its length. A prefix of extended length is copied, checked by the
 * checksum its marker selects and reduced to compact form. A prefix of compact length is checked
 * the same way in place. Anything shorter is invalid.
 */
#include "import/ImportFile.h"

#include <algorithm>

#include "image/Checksum.h"
#include "image/Conversion.h"

namespace tessera {

JudgedImport JudgeImportFile(std::span<const std::uint8_t> fileBytes) {
    JudgedImport judged;
    bool matches = false;
    if (fileBytes.size() >= kExtendedSize) {
        judged.layoutRead = Layout::Extended;
        ExtendedImage extended{};
        std::copy_n(fileBytes.begin(), kExtendedSize, extended.begin());
        matches = ChecksumByMarkerMatches(extended, kExtended.checksum);
        // The file is converted even when the checksum does not match, but the result is used only
        // when the outcome is Loaded.
        ExtendedToCompactForImport(extended, judged.compact);
    } else if (fileBytes.size() >= kCompactSize) {
        judged.layoutRead = Layout::Compact;
        std::copy_n(fileBytes.begin(), kCompactSize, judged.compact.begin());
        // Only the 10376 bytes read are offered, so a marker asking for more fails the match.
        matches = ChecksumByMarkerMatches(judged.compact, kCompact.checksum);
    } else {
        judged.outcome = LoadOutcome::Invalid;
        return judged;
    }
    judged.outcome = matches ? LoadOutcome::Loaded : LoadOutcome::ChecksumMismatch;
    return judged;
}

}  // namespace tessera
