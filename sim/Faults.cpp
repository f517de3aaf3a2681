/*
 * Parses the simulator's --fault options. Each "NAME" or "NAME=k" is checked against one table
 * that holds the names, whether each takes a count, and their help texts. A match sets the
 * corresponding member of a Faults. The same table builds the list FaultHelp returns, which also
 * ends the error for an unknown name. Calls add up on one Faults, and a later count for the same
 * name replaces the earlier one.
 */
#include "sim/Faults.h"

#include <array>
#include <charconv>

namespace tessera::sim {
namespace {

struct FaultName {
    const char* name;
    bool takesCount;
    const char* help;
};

constexpr std::array<FaultName, 11> kFaultNames = {{
    {"silent", false, "never answers anything"},
    {"no-config", false, "holds no saved configuration: download requests get no data"},
    {"stop-after", true, "answers the first k download requests, then sends nothing"},
    {"trickle", true, "sends download data in pieces of k bytes, 50 ms apart"},
    {"corrupt", false, "the image it sends has one wrong byte (checksum mismatch)"},
    {"byte0-high", false,
     "sends byte 0 of its image with bits 4-7 set and a checksum summed over the whole byte"},
    {"no-final-ok", false, "does not answer \"Ok\" after a complete upload"},
    {"old-firmware", false, "reports firmware revision 122104"},
    {"unknown-model", false, "reports model code 4"},
    {"ok-crlf", false, "answers \"Ok\" followed by a carriage return and line feed"},
    {"unplug", true, "closes the line after k blocks (download or upload), as if unplugged"},
}};

}  // namespace

std::string ApplyFault(std::string_view option, Faults& faults) {
    // Without '=', equals is npos, and substr(0, npos) keeps the whole option as the name.
    const std::size_t equals = option.find('=');
    const std::string_view name = option.substr(0, equals);
    std::optional<int> count;
    if (equals != std::string_view::npos) {
        const std::string_view digits = option.substr(equals + 1);
        int value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Rejects an empty count, trailing characters, a value beyond int and a negative value.
        // "unplug=3x" and "trickle=" both fail here, before the name is looked up.
        if (error != std::errc{} || end != digits.data() + digits.size() || value < 0) {
            return "fault " + std::string(option) + ": k must be a whole number of 0 or more";
        }
        count = value;
    }
    for (const FaultName& known : kFaultNames) {
        if (name != known.name) {
            continue;
        }
        // For example, "silent=1" is refused as taking no count, and a bare "unplug" is refused as
        // needing one.
        if (known.takesCount != count.has_value()) {
            return "fault " + std::string(name) +
                   (known.takesCount ? " needs a count, as " + std::string(name) + "=k"
                                     : " takes no count");
        }
        if (name == "silent")
            faults.neverAnswer = true;
        if (name == "no-config")
            faults.noSavedConfig = true;
        if (name == "stop-after")
            faults.stopAfterBlocks = count;
        if (name == "trickle") {
            // Only trickle forbids 0; stop-after=0 and unplug=0 are accepted as given. A refused
            // trickle leaves faults unchanged.
            if (*count == 0) {
                return "fault trickle: pieces must hold at least 1 byte";
            }
            faults.trickleBytes = count;
        }
        if (name == "corrupt")
            faults.corruptImage = true;
        if (name == "byte0-high")
            faults.highNibble = true;
        if (name == "no-final-ok")
            faults.noFinalOk = true;
        if (name == "old-firmware")
            faults.oldFirmware = true;
        if (name == "unknown-model")
            faults.unknownModel = true;
        if (name == "ok-crlf")
            faults.okWithLineEnd = true;
        if (name == "unplug")
            faults.hangUpAfterBlocks = count;
        return {};
    }
    return "unknown fault " + std::string(name) + "; the faults are:\n" + FaultHelp();
}

std::string FaultHelp() {
    std::string help;
    // Lines follow the table's order, for example "  trickle=k: sends download data in pieces of k
    // bytes, 50 ms apart".
    for (const FaultName& known : kFaultNames) {
        help += "  " + std::string(known.name) + (known.takesCount ? "=k" : "") + ": " +
                known.help + "\n";
    }
    return help;
}

}  // namespace tessera::sim
