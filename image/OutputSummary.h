#pragma once
// The text of the two output summary panels, built from an image in compact layout.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tessera {

enum class SummaryKind { Local, Imported };

// Header, mode text, then four lines of two entries "k - pixels x lines rate\t" each. The text
// ends with a tab. `compact` must hold at least a compact image's output area.
std::string BuildOutputSummary(std::span<const std::uint8_t> compact, SummaryKind kind);

// One entry of a summary, "k - pixels x lines rate" without its tab, from the output record at
// `record` in `image`.
std::string OutputSummaryEntry(std::span<const std::uint8_t> image, std::size_t record,
                               std::size_t k);

}  // namespace tessera
