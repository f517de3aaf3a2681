#pragma once
// How a transfer ended, as types of their own so a result is never taken for a byte count or a
// speed. The values are the editor's codes as they always were.

namespace tessera {

// The blocks of one download or upload.
enum class TransferResult {
    Ok = 0,
    Failed = -1,            // the processor stopped sending, a block went out short, or bad image
    ChecksumMismatch = -2,  // the received image is not intact
    Stopped = -3,           // the user asked to stop; nothing kept
};

// A whole transaction: connect, change speed, identify, one transfer, end the link.
enum class TransactionResult {
    Ok = 0,
    Failed = -1,
    // Stopped on request at a command or block boundary: X went out at the speed in force, then
    // the pause and the close. No message is shown; the images are as a failed transfer leaves
    // them.
    Stopped = -3,
};

}  // namespace tessera
