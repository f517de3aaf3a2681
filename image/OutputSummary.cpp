#include "image/OutputSummary.h"

#include <cstdio>

#include "common/Bytes.h"
#include "common/Messages.h"
#include "image/Layout.h"
#include "image/OutputRecord.h"

namespace tessera {

std::string BuildOutputSummary(std::span<const std::uint8_t> compact, SummaryKind kind) {
    namespace rec = output_record;
    const bool local = kind == SummaryKind::Local;
    std::string text = local ? msg::kLocalSummaryHeader : msg::kImportedSummaryHeader;
    if (compact[kOutputModeOffset] != 0) {
        text += msg::kIndependentMode;
    } else {
        text += local ? msg::kLocalSameMode : msg::kImportedSameMode;
    }
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        if (k % 2 == 0) {
            text += '\n';
        }
        const std::size_t record = kCompact.outputB(k);
        const unsigned pixels =
            readU16le(compact, record + rec::kActivePixels) & rec::kShownValueMask;
        const unsigned lines =
            readU16le(compact, record + rec::kActiveLines) & rec::kShownValueMask;
        // Hundredths printed as integer and two digits: the same as "%2.2f" of value / 100, but
        // independent of the process locale (Qt sets it from the environment).
        const unsigned rate = readU16le(compact, record + rec::kVerticalRate);
        char entry[32];
        std::snprintf(entry, sizeof entry, "%zu - %u x %u %u.%02u\t", k, pixels, lines, rate / 100,
                      rate % 100);
        text += entry;
    }
    return text;
}

}  // namespace tessera
