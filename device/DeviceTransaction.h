#pragma once
// One conversation with a processor: connect, change speed, identify, run one transfer, end the
// link. Everything the user sees goes through the host.

#include <string>

#include "common/UserHost.h"
#include "device/Clock.h"
#include "device/SerialBackend.h"
#include "image/Layout.h"

namespace tessera {

inline constexpr int kDirectionDownload = 1;
inline constexpr int kDirectionUpload = 0;

// What a transaction works on: the line, the time, the user, and the editor's two images (a
// download replaces both on success; an upload only reads them).
struct TransactionContext {
    SerialBackend& backend;
    Clock& clock;
    UserHost& host;
    CompactImage& compact;
    ExtendedImage& extended;
    // When given, receives the name of the model the processor identified itself as.
    std::string* identifiedModel = nullptr;
};

// 0 when the transfer succeeded, -1 on every failure.
int DeviceTransaction(const TransactionContext& context, const std::string& portName, int baudRate,
                      int direction);

}  // namespace tessera
