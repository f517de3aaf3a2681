#pragma once
// One conversation with a processor: connect, change speed, identify, run one transfer, end the
// link. Everything the user sees goes through the host.

#include <string>

#include "common/UserHost.h"
#include "device/Clock.h"
#include "device/SerialBackend.h"
#include "device/StopToken.h"
#include "image/Layout.h"

namespace tessera {

inline constexpr int kDirectionDownload = 1;
inline constexpr int kDirectionUpload = 0;

// What a transaction works on: the line, the time, the user, the editor's two images (a download
// replaces both on success; an upload only reads them), and the user's request to stop.
struct TransactionContext {
    SerialBackend& backend;
    Clock& clock;
    UserHost& host;
    CompactImage& compact;
    ExtendedImage& extended;
    const StopToken& stop;
    // When given, receives the name of the model the processor identified itself as.
    std::string* identifiedModel = nullptr;
};

inline constexpr int kTransactionOk = 0;
inline constexpr int kTransactionFailed = -1;
// Stopped on request at a command or block boundary: X went out at the speed in force, then the
// pause and the close. No message is shown; the images are as a failed transfer leaves them.
inline constexpr int kTransactionStopped = -3;

// 0 when the transfer succeeded, -1 on every failure, kTransactionStopped when stopped.
int DeviceTransaction(const TransactionContext& context, const std::string& portName, int baudRate,
                      int direction);

}  // namespace tessera
