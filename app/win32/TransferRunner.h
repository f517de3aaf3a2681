#pragma once
// Runs a device transaction on a worker thread behind the modal progress display, so the window
// keeps painting. Every host call of the worker is carried out on the window's thread, posted as
// a message, while the worker waits: a message box holds the transaction until it is dismissed.

#include <windows.h>

#include <functional>
#include <string>

#include "common/UserHost.h"
#include "device/StopToken.h"
#include "transfer/TransferResult.h"

namespace tessera::win32 {

// `owner` owns the progress display; `windowHost` gets the status texts; the display's Cancel
// sets `stop`. Returns the transaction's result once the worker has ended. When the session
// ends meanwhile, the link is ended first and no further message box is shown.
TransactionResult RunTransactionOnWorker(
    HWND owner, UserHost& windowHost, const std::string& title, StopToken& stop,
    const std::function<TransactionResult(UserHost&)>& transaction);

}  // namespace tessera::win32
