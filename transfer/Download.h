#pragma once
// Receiving the processor's stored image block by block, and making it the editor's
// configuration in both layouts only when its checksum holds.

#include "common/UserHost.h"
#include "device/SerialPort.h"
#include "image/Layout.h"

namespace tessera {

inline constexpr int kTransferOk = 0;
inline constexpr int kTransferFailed = -1;            // the processor stopped sending
inline constexpr int kTransferChecksumMismatch = -2;  // the received image is not intact

// For model codes 0..2. On success the compact image holds the bytes received and the extended
// image is built from it; on failure neither image is touched.
int DownloadCompactImage(SerialPort& port, CompactImage& compact, ExtendedImage& extended,
                         UserHost& host);

// For model code 3. On success the extended image holds the bytes received, byte 0 marked, and
// the compact image is built from it; on failure neither image is touched.
int DownloadExtendedImage(SerialPort& port, CompactImage& compact, ExtendedImage& extended,
                          UserHost& host);

}  // namespace tessera
