#pragma once
// Buttons 1002 and 1003: ask for the port and the speed, run one device transaction over a line
// made for it, and judge what a download brought.

#include <functional>
#include <memory>

#include "app/logic/EditorCommands.h"
#include "device/Clock.h"
#include "device/SerialBackend.h"

namespace tessera {

class EditorWindow;

// What one transaction talks over: a serial backend and the clock of its pauses.
class TransferLine {
  public:
    virtual ~TransferLine() = default;
    virtual SerialBackend& Backend() = 0;
    virtual Clock& LineClock() = 0;
};

// Makes the line of one transaction; called only once the user has confirmed the connect dialog.
using TransferLineFactory = std::function<std::unique_ptr<TransferLine>()>;

void DownloadConfiguration(EditorWindow& window, const TransferLineFactory& makeLine);
void UploadConfiguration(EditorWindow& window, const TransferLineFactory& makeLine);

// Fills the download and upload slots with these commands over the lines `makeLine` gives.
void AddTransferCommands(EditorCommands& commands, TransferLineFactory makeLine);

}  // namespace tessera
