#pragma once
// Receiving the processor's stored image block by block, and making it the editor's
// configuration in both layouts only when its checksum holds.

#include "common/UserHost.h"
#include "device/SerialPort.h"
#include "device/StopToken.h"
#include "image/Layout.h"
#include "transfer/TransferResult.h"

namespace tessera {

// For model codes 0..2. On success the compact image holds the bytes received and the extended
// image is built from it; on failure, or when `stop` is asked for before the last block is in,
// neither image is touched. `stop` is looked at between block requests.
TransferResult DownloadCompactImage(SerialPort& port, CompactImage& compact,
                                    ExtendedImage& extended, UserHost& host, const StopToken& stop);

// For model code 3. On success the extended image holds the bytes received, byte 0 marked, and
// the compact image is built from it; otherwise as above.
TransferResult DownloadExtendedImage(SerialPort& port, CompactImage& compact,
                                     ExtendedImage& extended, UserHost& host,
                                     const StopToken& stop);

}  // namespace tessera
