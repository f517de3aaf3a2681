#pragma once
// Block bookkeeping shared by downloads and uploads.

#include <algorithm>
#include <cstddef>

#include "device/Protocol.h"

namespace tessera {

inline std::size_t NextBlockLength(std::size_t missing) {
    return std::min(missing, protocol::kMaxBlock);
}

// Blocks of a whole image, and how many of them `bytes` complete, for the progress display.
inline int BlockCount(std::size_t bytes) {
    return static_cast<int>((bytes + protocol::kMaxBlock - 1) / protocol::kMaxBlock);
}

}  // namespace tessera
