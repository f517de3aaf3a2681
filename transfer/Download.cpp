#include "transfer/Download.h"

#include <algorithm>
#include <span>
#include <vector>

#include "device/CommandExchange.h"
#include "device/Protocol.h"
#include "image/Checksum.h"
#include "image/Conversion.h"
#include "transfer/Blocks.h"

namespace tessera {
namespace {

// Requests blocks until the whole image has come, ten reads in a row brought nothing, or the
// user asked to stop (looked at before each request, between empty reads and after the last
// block, never while a block is arriving).
TransferResult ReceiveImage(SerialPort& port, std::span<std::uint8_t> buffer, UserHost& host,
                            const StopToken& stop) {
    Clock& clock = port.GetClock();
    std::size_t missing = buffer.size();
    std::size_t position = 0;
    bool firstRequest = true;
    const int totalBlocks = BlockCount(buffer.size());
    host.ShowProgress(0, totalBlocks);
    DrainInput(port);
    while (missing > 0) {
        if (stop.Requested()) {
            return TransferResult::Stopped;
        }
        const std::size_t n = NextBlockLength(missing);
        SendBlockRequest(port, n, firstRequest, protocol::kDownloadFirst, protocol::kDownloadNext);
        int idle = 0;
        while (idle < protocol::kMaxEmptyReads) {
            const int k = port.Read(buffer.subspan(position, n));
            if (k > 0) {
                missing -= static_cast<std::size_t>(k);
                position += static_cast<std::size_t>(k);
                break;
            }
            clock.Sleep(protocol::kEmptyReadPause);
            ++idle;
            if (stop.Requested()) {
                return TransferResult::Stopped;  // nothing is arriving, so nothing is cut off
            }
        }
        if (idle == protocol::kMaxEmptyReads) {
            return TransferResult::Failed;
        }
        host.ShowProgress(BlockCount(position), totalBlocks);
    }
    return stop.Requested() ? TransferResult::Stopped : TransferResult::Ok;
}

}  // namespace

TransferResult DownloadCompactImage(SerialPort& port, CompactImage& compact,
                                    ExtendedImage& extended, UserHost& host,
                                    const StopToken& stop) {
    CompactImage received{};
    if (const TransferResult result = ReceiveImage(port, received, host, stop);
        result != TransferResult::Ok) {
        return result;
    }
    // A byte 0 carrying the extended marker asks for more bytes than came: judged a mismatch.
    if (!ChecksumByMarkerMatches(received, kCompact.checksum)) {
        return TransferResult::ChecksumMismatch;
    }
    compact = received;
    CompactToExtended(compact, extended);
    return TransferResult::Ok;
}

TransferResult DownloadExtendedImage(SerialPort& port, CompactImage& compact,
                                     ExtendedImage& extended, UserHost& host,
                                     const StopToken& stop) {
    ExtendedImage received{};
    if (const TransferResult result = ReceiveImage(port, received, host, stop);
        result != TransferResult::Ok) {
        return result;
    }
    received[0] = static_cast<std::uint8_t>(received[0] | kExtendedMarker);
    if (!ChecksumByMarkerMatches(received, kExtended.checksum)) {
        return TransferResult::ChecksumMismatch;
    }
    extended = received;
    ExtendedToCompact(extended, compact);
    return TransferResult::Ok;
}

}  // namespace tessera
