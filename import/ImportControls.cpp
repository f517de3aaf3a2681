/*
 * Turns the two output modes into a set-up for the import controls. The pair of modes indexes a
 * 2x2 table. Each row says which boxes are checked and enabled, how many destination fields are
 * enabled and how the destination numbers change. NewDestinations applies that rule to the
 * previous numbers, and every field text then shows the resulting number. ParseDestinationField
 * reads a field back as a checked decimal number.
 */
#include "import/ImportControls.h"

#include <limits>

namespace tessera {
namespace {

enum class Destinations {
    FirstZeroed,  // [0] = 0, [1..7] unchanged
    AllZeroed,    // [0..7] = 0
    Identity,     // [k] = k
};

// One row of the set-up, chosen by the two output modes.
struct SetUpRow {
    bool checkFirstBox;  // box 0 checked, boxes 1..7 unchecked; else all unchecked
    bool enableBoxes;    // all eight boxes enabled, or none
    Destinations destinations;
    std::size_t enabledFields;  // fields 0..n-1 enabled, the rest disabled
};

// Indexed [local independent][imported independent].
inline constexpr SetUpRow kSetUpRows[2][2] = {
    {
        {true, false, Destinations::FirstZeroed, 0},  // both the same mode
        {false, true, Destinations::AllZeroed, 0},    // local same, imported independent
    },
    {
        {true, false, Destinations::FirstZeroed, 1},  // local independent, imported same
        {false, true, Destinations::Identity, kImportOutputCount},  // both independent
    },
};

DestinationOutputs NewDestinations(Destinations rule, const DestinationOutputs& previous) {
    // Starts from a copy so that FirstZeroed leaves entries 1..7 as they were before.
    DestinationOutputs result = previous;
    for (std::size_t k = 0; k < kImportOutputCount; ++k) {
        switch (rule) {
            case Destinations::FirstZeroed:
                if (k == 0) {
                    result[k] = 0;
                }
                break;
            case Destinations::AllZeroed:
                result[k] = 0;
                break;
            case Destinations::Identity:
                result[k] = static_cast<std::uint32_t>(k);
                break;
        }
    }
    return result;
}

}  // namespace

bool IsIndependentOutputMode(std::span<const std::uint8_t> image) {
    return static_cast<std::int8_t>(image[kOutputModeOffset]) != 0;
}

ImportSetUp SetUpImportControls(bool localIndependent, bool importedIndependent,
                                const DestinationOutputs& previous) {
    // Example: local same (0) and imported independent (1) select row [0][1]. All boxes are
    // enabled but unchecked, every destination becomes 0 and no field is enabled.
    const SetUpRow& row = kSetUpRows[localIndependent ? 1 : 0][importedIndependent ? 1 : 0];
    ImportSetUp setUp;
    setUp.destinationOutput = NewDestinations(row.destinations, previous);
    ImportControls& controls = setUp.controls;
    for (std::size_t k = 0; k < kImportOutputCount; ++k) {
        controls.checked[k] = row.checkFirstBox && k == 0;
        controls.boxEnabled[k] = row.enableBoxes;
        controls.fieldEnabled[k] = k < row.enabledFields;
        // Texts are taken from the numbers after the rule has run, so a zeroed entry shows "0".
        controls.fieldTexts[k] = std::to_string(setUp.destinationOutput[k]);
    }
    // Import Execute is enabled after every set-up, whatever the modes.
    controls.executeEnabled = true;
    return setUp;
}

std::optional<std::uint32_t> ParseDestinationField(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // The value is held in 64 bits and tested after each digit, so the limit is caught before
    // anything can wrap. For example, "4294967296" is refused at its last digit.
    std::uint64_t value = 0;
    for (const char c : text) {
        // Signs, spaces and any other characters are refused, so "-1" and " 3" both yield nothing.
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    // Leading zeros are accepted, so "007" gives 7. A number above 7 still passes here; the range
    // is checked only by Import Execute.
    return static_cast<std::uint32_t>(value);
}

}  // namespace tessera
