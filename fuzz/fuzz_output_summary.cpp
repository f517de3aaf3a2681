// Any output mode byte and output area in the summary text: six lines, ending in a tab.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "image/Layout.h"
#include "image/OutputSummary.h"

using namespace tessera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte is the mode byte, the rest lands on the output area the summary reads.
    CompactImage image{};
    image[kOutputModeOffset] = data[0];
    std::copy_n(data + 1, std::min(size - 1, kOutputAreaLength), image.begin() + 9012);
    for (const SummaryKind kind : {SummaryKind::Local, SummaryKind::Imported}) {
        const std::string text = BuildOutputSummary(image, kind);
        FUZZ_CHECK(text.size() <= (kind == SummaryKind::Local ? 241u : 243u));
        FUZZ_CHECK(std::count(text.begin(), text.end(), '\n') == 5);
        FUZZ_CHECK(std::count(text.begin(), text.end(), '\t') == 8);
        FUZZ_CHECK(text.back() == '\t');
    }
    return 0;
}
