/*
 * Builds the text of the two summary panels. BuildOutputSummary picks the header and mode text
 * from the summary kind and the output mode byte. It then appends one entry for each output, read
 * from array B of the compact layout. OutputSummaryEntry reads the active size, masked to 11 bits,
 * and the vertical rate in hundredths of a hertz.
 */
#include "image/OutputSummary.h"

#include <cstdio>

#include "common/Bytes.h"
#include "common/Messages.h"
#include "image/Layout.h"
#include "image/OutputRecord.h"

namespace tessera {

std::string OutputSummaryEntry(std::span<const std::uint8_t> image, std::size_t record,
                               std::size_t k) {
    namespace rec = output_record;
    // Example: a stored 0x8780 shows as 1920, because the mask keeps only bits 0-10.
    const unsigned pixels = readU16le(image, record + rec::kActivePixels) & rec::kShownValueMask;
    const unsigned lines = readU16le(image, record + rec::kActiveLines) & rec::kShownValueMask;
    // Hundredths printed as integer and two digits: the same as "%2.2f" of value / 100, but
    // independent of the process locale (Qt sets it from the environment).
    const unsigned rate = readU16le(image, record + rec::kVerticalRate);
    // The longest entry, such as "7 - 2047 x 2047 655.35", is 22 characters, well inside 32.
    char entry[32];
    std::snprintf(entry, sizeof entry, "%zu - %u x %u %u.%02u", k, pixels, lines, rate / 100,
                  rate % 100);
    return entry;
}

std::string BuildOutputSummary(std::span<const std::uint8_t> compact, SummaryKind kind) {
    const bool local = kind == SummaryKind::Local;
    std::string text = local ? msg::kLocalSummaryHeader : msg::kImportedSummaryHeader;
    if (compact[kOutputModeOffset] != 0) {
        text += msg::kIndependentMode;
    } else {
        text += local ? msg::kLocalSameMode : msg::kImportedSameMode;
    }
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        // Outputs 0, 2, 4 and 6 each open a line, which gives four lines of two entries. The first
        // entry therefore follows a newline placed right after the mode text.
        if (k % 2 == 0) {
            text += '\n';
        }
        text += OutputSummaryEntry(compact, kCompact.outputB(k), k);
        text += '\t';
    }
    return text;
}

}  // namespace tessera
