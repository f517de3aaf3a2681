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

// Requests blocks until the whole image has come or ten reads in a row brought nothing.
bool ReceiveImage(SerialPort& port, std::span<std::uint8_t> buffer, UserHost& host) {
    Clock& clock = port.GetClock();
    std::size_t missing = buffer.size();
    std::size_t position = 0;
    bool firstRequest = true;
    const int totalBlocks = BlockCount(buffer.size());
    host.ShowProgress(0, totalBlocks);
    DrainInput(port);
    while (missing > 0) {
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
        }
        if (idle == protocol::kMaxEmptyReads) {
            return false;
        }
        host.ShowProgress(BlockCount(position), totalBlocks);
    }
    return true;
}

}  // namespace

int DownloadCompactImage(SerialPort& port, CompactImage& compact, ExtendedImage& extended,
                         UserHost& host) {
    CompactImage received{};
    if (!ReceiveImage(port, received, host)) {
        return kTransferFailed;
    }
    // A byte 0 carrying the extended marker asks for more bytes than came: judged a mismatch.
    if (!ChecksumByMarkerMatches(received, kCompact.checksum)) {
        return kTransferChecksumMismatch;
    }
    compact = received;
    CompactToExtended(compact, extended);
    return kTransferOk;
}

int DownloadExtendedImage(SerialPort& port, CompactImage& compact, ExtendedImage& extended,
                          UserHost& host) {
    ExtendedImage received{};
    if (!ReceiveImage(port, received, host)) {
        return kTransferFailed;
    }
    received[0] = static_cast<std::uint8_t>(received[0] | kExtendedMarker);
    if (!ChecksumByMarkerMatches(received, kExtended.checksum)) {
        return kTransferChecksumMismatch;
    }
    extended = received;
    ExtendedToCompact(extended, compact);
    return kTransferOk;
}

}  // namespace tessera
