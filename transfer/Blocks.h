#pragma once
// Block bookkeeping shared by downloads and uploads.

#include <algorithm>
#include <cstddef>
#include <string>

#include "device/CommandExchange.h"
#include "device/Protocol.h"

namespace tessera {

inline std::size_t NextBlockLength(std::size_t missing) {
    return std::min(missing, protocol::kMaxBlock);
}

// Blocks of a whole image, and how many of them `bytes` complete, for the progress display.
inline int BlockCount(std::size_t bytes) {
    return static_cast<int>((bytes + protocol::kMaxBlock - 1) / protocol::kMaxBlock);
}

// "L" with the block length, the opening letter before the first block only, the letter that
// asks for the block, then the pause before the data moves.
inline void SendBlockRequest(SerialPort& port, std::size_t length, bool& firstRequest,
                             char firstLetter, char nextLetter) {
    SendCommand(port, protocol::BlockLengthCommand(length));
    if (firstRequest) {
        SendCommand(port, std::string(1, firstLetter));
        firstRequest = false;
    }
    SendCommand(port, std::string(1, nextLetter));
    port.GetClock().Sleep(protocol::kBlockRequestPause);
}

}  // namespace tessera
