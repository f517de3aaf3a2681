#pragma once
// The import controls (eight copy check boxes, eight destination fields, Import Execute) and how
// an import sets them up from the output modes of the two configurations.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/Layout.h"

namespace tessera {

inline constexpr std::size_t kImportOutputCount = kOutputsPerArray;
// Local outputs are 0..7; a destination number above this is refused.
inline constexpr std::uint32_t kHighestDestinationOutput = kOutputsPerArray - 1;

// destinationOutput[k]: the local output that imported output k is copied onto.
using DestinationOutputs = std::array<std::uint32_t, kImportOutputCount>;

// Independent outputs when the output mode byte is non-zero; tested as a signed byte against
// zero, so 0x80 counts as independent too.
bool IsIndependentOutputMode(std::span<const std::uint8_t> image);

// What the import controls show, index k = imported output k (check box "Copy Imported Out k to
// Current Local Out", destination field 1022 + 2k). An import returns the state to apply; the
// window reads the check marks and field texts back into one of these for Import Execute.
struct ImportControls {
    std::array<bool, kImportOutputCount> checked{};
    std::array<bool, kImportOutputCount> boxEnabled{};
    std::array<bool, kImportOutputCount> fieldEnabled{};
    std::array<std::string, kImportOutputCount> fieldTexts{};
    bool executeEnabled = false;
};

struct ImportSetUp {
    ImportControls controls;
    DestinationOutputs destinationOutput{};  // the window's new destinationOutput
};

// The set-up after a successful import. Entries the mode pair leaves unchanged keep `previous`;
// every field text is its destination number, as the fields show after the import.
ImportSetUp SetUpImportControls(bool localIndependent, bool importedIndependent,
                                const DestinationOutputs& previous);

// A destination field's number: decimal digits that fit 32 bits. Nothing for an empty field or
// any other text.
std::optional<std::uint32_t> ParseDestinationField(std::string_view text);

}  // namespace tessera
