#pragma once
// The ways a simulated processor can misbehave, and how a command line names them.

#include <optional>
#include <string>
#include <string_view>

namespace tessera::sim {

struct Faults {
    bool neverAnswer = false;              // receives everything, sends nothing
    bool noSavedConfig = false;            // download requests get no data
    std::optional<int> stopAfterBlocks;    // answers the first k download requests only
    std::optional<int> trickleBytes;       // sends download data in pieces of k bytes, with gaps
    bool corruptImage = false;             // one byte of the image it sends is wrong
    bool highNibble = false;               // image sent with byte 0's bits 4-7 set, sum to match
    bool noFinalOk = false;                // no "Ok" after a complete upload
    bool oldFirmware = false;              // reports revision 122104
    bool unknownModel = false;             // reports model code 4
    bool okWithLineEnd = false;            // every "Ok" is followed by "\r\n"
    std::optional<int> hangUpAfterBlocks;  // the line closes after k blocks either way
};

// One fault, by name, as given to `tessera-sim --fault`: "NAME" or "NAME=k". Returns an error
// text (empty on success).
std::string ApplyFault(std::string_view option, Faults& faults);

// The names ApplyFault knows, with what each does, one per line.
std::string FaultHelp();

}  // namespace tessera::sim
