#pragma once
// Sending a configuration image to the processor block by block.

#include "common/UserHost.h"
#include "device/SerialPort.h"
#include "device/StopToken.h"
#include "image/Layout.h"
#include "transfer/TransferResult.h"

namespace tessera {

// Both check the image's checksum (marker ignored), clear the marker in what goes on the line,
// and send it in blocks. Ok when every block went out (with or without the final "Ok"); Failed
// when the checksum is wrong (nothing sent) or a block went out short; Stopped when `stop`
// was asked for, which is looked at before each block request and each wait for the final "Ok".
// The image is not changed.
TransferResult UploadCompactImage(SerialPort& port, const CompactImage& compact, UserHost& host,
                                  const StopToken& stop);
TransferResult UploadExtendedImage(SerialPort& port, const ExtendedImage& extended, UserHost& host,
                                   const StopToken& stop);

// For model codes 0..2: adjusts a copy of the image for the model, gives it a fresh checksum and
// uploads it. The editor's image itself stays exactly as it was.
TransferResult PrepareCompactUpload(SerialPort& port, const CompactImage& compact, int modelCode,
                                    UserHost& host, const StopToken& stop);

}  // namespace tessera
