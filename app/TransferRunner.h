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

// A stop from outside the window during a transfer: a signal, or the desktop session ending.
struct OutsideStop {
    int signal = 0;  // the signal's number; 0 when none came
    bool sessionEnding = false;
    bool Asked() const { return signal != 0 || sessionEnding; }
};

// `window` owns the progress display and the message boxes; `windowHost` gets the status texts;
// the display's Cancel sets `stop`, and so do SIGINT, SIGTERM, SIGHUP and the session's end, which
// `outside` then names (their message boxes are not shown: nobody is there to answer them).
// Returns the transaction's result once the worker has ended.
TransactionResult RunTransactionOnWorker(
    QWidget* window, UserHost& windowHost, const QString& title, StopToken& stop,
    const std::function<TransactionResult(UserHost&)>& transaction, OutsideStop* outside = nullptr);

}  // namespace tessera::gui
