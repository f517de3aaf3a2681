#pragma once
// One conversation with a processor: connect, change speed, identify, run one transfer, end the
// link. Everything the user sees goes through the host.

#include <string>

#include "common/UserHost.h"
#include "device/Clock.h"
#include "device/SerialBackend.h"
#include "device/StopToken.h"
#include "image/Layout.h"
#include "transfer/TransferResult.h"

namespace tessera {

// Which way the image goes over the line.
enum class TransferDirection { Upload = 0, Download = 1 };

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
    // A download made as a backup: whoever saves it says so, naming the file, and the transaction
    // shows no download's completion message.
    bool backup = false;
};

// Ok when the transfer succeeded, Failed on every failure, Stopped when stopped on request.
TransactionResult DeviceTransaction(const TransactionContext& context, const std::string& portName,
                                    int baudRate, TransferDirection direction);

}  // namespace tessera
