#include "app/logic/TransferCommands.h"

#include <optional>
#include <string>
#include <utility>

#include "app/logic/ConnectChoice.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"
#include "image/ConfigFile.h"
#include "transfer/DeviceTransaction.h"

namespace tessera {
namespace {

// The connect dialog, then one transaction with the wait cursor shown for it alone. Nothing when
// the user cancels: no line is made and no port is opened.
std::optional<int> AskAndTransact(EditorWindow& window, const TransferLineFactory& makeLine,
                                  int direction, const char* title, std::string* model = nullptr) {
    EditorView& view = window.view();
    const std::optional<ConnectChoice> choice = view.AskConnection(kConnectDialogOpening);
    if (!choice || !IsOfferedChoice(*choice)) {
        return std::nullopt;
    }
    const std::string portName = PortNameOf(*choice);
    const int baudRate = BaudRateOf(*choice);
    const std::unique_ptr<TransferLine> line = makeLine();
    if (!line) {
        view.ShowMessage(msg::kInternalError, MessageIcon::Stop);
        return -1;
    }
    StopToken stop;
    int result = kTransactionFailed;
    {
        WaitCursor cursor(view);
        result = view.RunTransaction(title, stop, [&](UserHost& host) {
            const TransactionContext context{line->Backend(),
                                             line->LineClock(),
                                             host,
                                             window.compactImage,
                                             window.extendedImage,
                                             stop,
                                             model};
            return DeviceTransaction(context, portName, baudRate, direction);
        });
    }
    if (result == kTransactionStopped) {
        view.ShowMessage(msg::kTransferCancelled, MessageIcon::None);
    }
    return result;
}

}  // namespace

void DownloadConfiguration(EditorWindow& window, const TransferLineFactory& makeLine) {
    std::string model;
    const std::optional<int> result =
        AskAndTransact(window, makeLine, kDirectionDownload, msg::kDownloadLabel, &model);
    if (!result) {
        return;
    }
    if (*result != kTransactionOk) {
        // A failed or cancelled download wrote nothing: the images keep what they held before.
        window.ClearLoadedState();
        window.ConfigurationForgotten();
        return;
    }
    if (!SelectedImageIntact(window.compactImage, window.extendedImage)) {
        window.view().ShowMessage(msg::kChecksumIncorrect, MessageIcon::Stop);
        window.ClearLoadedState();
        window.ConfigurationForgotten();
        return;
    }
    window.SetLoadedState();
    window.ConfigurationReplaced(model);
}

void UploadConfiguration(EditorWindow& window, const TransferLineFactory& makeLine) {
    // The transaction reports every outcome itself; the window's state stays as it was.
    AskAndTransact(window, makeLine, kDirectionUpload, msg::kUploadLabel);
}

}  // namespace tessera
