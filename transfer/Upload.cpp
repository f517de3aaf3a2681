/*
 * Checks and sends a configuration image to the processor. UploadImage works on its own copy: it
 * sets byte 0's marker as the layout wants for the checksum check, then clears it and hands the
 * copy to SendImage, which requests and writes one block at a time and then waits a bounded number
 * of times for the processor's reply. PrepareCompactUpload feeds the compact path a copy adjusted
 * for the model and freshly checksummed.
 */
#include "transfer/Upload.h"

#include <span>

#include "common/Messages.h"
#include "device/CommandExchange.h"
#include "device/Protocol.h"
#include "image/Checksum.h"
#include "transfer/Blocks.h"
#include "transfer/Download.h"
#include "transfer/UploadPreparation.h"

namespace tessera {
namespace {

// Sends the checked copy in blocks, then waits for the processor's "Ok" without insisting on it.
TransferResult SendImage(SerialPort& port, std::span<const std::uint8_t> image, UserHost& host,
                         const StopToken& stop) {
    Clock& clock = port.GetClock();
    std::size_t missing = image.size();
    std::size_t position = 0;
    bool firstRequest = true;
    const int totalBlocks = BlockCount(image.size());
    host.ShowProgress(0, totalBlocks);
    DrainInput(port);
    while (missing > 0) {
        // Never between a request and its block: the processor would take X as image data.
        if (stop.Requested()) {
            return TransferResult::Stopped;
        }
        const std::size_t n = NextBlockLength(missing);
        SendBlockRequest(port, n, firstRequest, protocol::kUploadFirst, protocol::kUploadNext);
        // A write that returns fewer bytes than asked for sets the communication-error status,
        // sends kCommErrorHandshakes e bytes and fails, with no further blocks sent.
        const int written = port.Write(image.subspan(position, n));
        if (written != static_cast<int>(n)) {
            host.SetStatus(msg::kStatusCommError);
            for (int i = 0; i < protocol::kCommErrorHandshakes; ++i) {
                port.WriteByte(static_cast<std::uint8_t>(protocol::kHandshake));
            }
            return TransferResult::Failed;
        }
        clock.Sleep(protocol::kUploadBlockPause);
        // Advanced by n, which equals what was written, because a short write has already
        // returned.
        missing -= n;
        position += n;
        host.ShowProgress(BlockCount(position), totalBlocks);
    }
    // A stop here still returns Stopped even though every block has gone out.
    for (int attempt = 0; attempt < protocol::kUploadDoneAttempts; ++attempt) {
        if (stop.Requested()) {
            return TransferResult::Stopped;
        }
        if (ReadReply(port, protocol::kUploadDoneReplyLength) == protocol::kOk) {
            return TransferResult::Ok;
        }
        clock.Sleep(protocol::kUploadDoneRetryPause);
    }
    // Reached when no attempt read Ok: the upload counts as done anyway.
    return TransferResult::Ok;
}

// The image comes by value, so the marker changes below touch only this copy, never the caller's
// image.
template <typename Image>
TransferResult UploadImage(SerialPort& port, Image copy, Layout layout, UserHost& host,
                           const StopToken& stop) {
    // The check sees the image as its layout's marker says; the processor never sees the marker.
    copy[0] = layout == Layout::Extended ? static_cast<std::uint8_t>(copy[0] | kExtendedMarker)
                                         : static_cast<std::uint8_t>(copy[0] & kLowNibbleMask);
    if (!ChecksumByMarkerMatches(copy, SummedLength(layout))) {
        host.ShowMessage(msg::kUploadCorrupt, MessageIcon::Stop);
        return TransferResult::Failed;
    }
    // Byte 0 keeps only its low nibble on the line; for a compact image this repeats what the
    // check step already did.
    copy[0] = static_cast<std::uint8_t>(copy[0] & kLowNibbleMask);
    return SendImage(port, copy, host, stop);
}

}  // namespace

TransferResult UploadCompactImage(SerialPort& port, const CompactImage& compact, UserHost& host,
                                  const StopToken& stop) {
    return UploadImage(port, compact, Layout::Compact, host, stop);
}

TransferResult UploadExtendedImage(SerialPort& port, const ExtendedImage& extended, UserHost& host,
                                   const StopToken& stop) {
    return UploadImage(port, extended, Layout::Extended, host, stop);
}

TransferResult PrepareCompactUpload(SerialPort& port, const CompactImage& compact, int modelCode,
                                    UserHost& host, const StopToken& stop) {
    // The checksum is recomputed after the adjustment, so it covers the changed bytes and the
    // check in UploadImage sees a matching image.
    CompactImage prepared = compact;
    AdjustCompactForModel(prepared, modelCode);
    UpdateChecksum(prepared, Layout::Compact);
    return UploadCompactImage(port, prepared, host, stop);
}

}  // namespace tessera
