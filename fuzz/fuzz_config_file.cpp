// Any bytes as a configuration file: judging, both conversions and both summaries of the result.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/FuzzCheck.h"
#include "image/Checksum.h"
#include "image/ConfigFile.h"
#include "image/OutputSummary.h"

using namespace tessera;

// Files shorter than kCompactSize must be judged Invalid. Anything longer is read in the largest
// layout it can hold, and the image that was not read is then built from it by conversion.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const JudgedFile judged = JudgeConfigurationFile(file);
    if (size < kCompactSize) {
        FUZZ_CHECK(judged.outcome == LoadOutcome::Invalid);
        return 0;
    }
    // A size of kExtendedSize or more is read as Extended; sizes from kCompactSize up to just
    // below that are read as Compact.
    const Layout read = size >= kExtendedSize ? Layout::Extended : Layout::Compact;
    FUZZ_CHECK(judged.layoutRead == read);
    const std::span<const std::uint8_t> image = read == Layout::Extended
                                                    ? std::span<const std::uint8_t>(judged.extended)
                                                    : std::span<const std::uint8_t>(judged.compact);
    // The image that was read must be the file's leading bytes, unchanged.
    FUZZ_CHECK(std::equal(image.begin(), image.end(), data));
    // The file counts as Loaded exactly when its checksum matches, and a file long enough is never
    // Invalid, whatever its checksum.
    FUZZ_CHECK((judged.outcome == LoadOutcome::Loaded) == ChecksumMatches(image, read));
    FUZZ_CHECK(judged.outcome != LoadOutcome::Invalid);
    // The image built by conversion always carries its own fresh checksum.
    if (read == Layout::Extended) {
        FUZZ_CHECK(ChecksumMatches(judged.compact, Layout::Compact));
        // Converting to compact keeps byte 0 as it was, while converting to extended sets bit 0x40
        // in it.
        FUZZ_CHECK(judged.compact[0] == data[0]);
    } else {
        FUZZ_CHECK(ChecksumMatches(judged.extended, Layout::Extended));
        FUZZ_CHECK(judged.extended[0] == (data[0] | 0x40));
    }
    const auto saved = ImageToSave(judged.compact, judged.extended);
    // The saved size follows the layout that the compact image's own bytes mark, not the layout
    // the file was read in.
    FUZZ_CHECK(saved.size() ==
               (LayoutOf(judged.compact) == Layout::Extended ? kExtendedSize : kCompactSize));
    for (const SummaryKind kind : {SummaryKind::Local, SummaryKind::Imported}) {
        const std::string text = BuildOutputSummary(judged.compact, kind);
        // 243 is the larger of the two summary kinds' length limits.
        FUZZ_CHECK(text.size() <= 243 && !text.empty() && text.back() == '\t');
    }
    return 0;
}
