#pragma once
// Runs a device transaction on a worker thread behind the modal progress display, so the window
// keeps painting. Every host call of the worker is carried out on the GUI thread, and the worker
// waits for it: a message box holds the transaction until it is dismissed.

#include <QString>
#include <functional>

#include "common/UserHost.h"
#include "device/StopToken.h"
#include "transfer/TransferResult.h"

class QWidget;

namespace tessera::gui {

// `window` owns the progress display and the message boxes; `windowHost` gets the status texts;
// the display's Cancel sets `stop`. Returns the transaction's result once the worker has ended.
TransactionResult RunTransactionOnWorker(
    QWidget* window, UserHost& windowHost, const QString& title, StopToken& stop,
    const std::function<TransactionResult(UserHost&)>& transaction);

}  // namespace tessera::gui
