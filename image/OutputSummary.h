#pragma once
// The text of the two output summary panels, built from an image in compact layout.

#include <cstdint>
#include <span>
#include <string>

namespace tessera {

enum class SummaryKind { Local, Imported };

// Header, mode text, then four lines of two entries "k - pixels x lines rate\t" each. The text
// ends with a tab. `compact` must hold at least a compact image's output area.
std::string BuildOutputSummary(std::span<const std::uint8_t> compact, SummaryKind kind);

}  // namespace tessera
