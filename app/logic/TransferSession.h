#pragma once
// Runs a device transaction on a worker thread behind a modal progress display, so the window
// keeps painting. Every call the worker makes to the user runs on the UI thread while the worker
// waits: a message box holds the transaction until it is dismissed.

#include <functional>
#include <memory>
#include <string>

#include "app/logic/TransferProgress.h"
#include "common/UserHost.h"
#include "device/StopToken.h"
#include "transfer/TransferResult.h"

namespace tessera {

class TransferSession;

// What a front-end supplies to a transfer.
class TransferFrontEnd {
  public:
    virtual ~TransferFrontEnd() = default;
    // Runs `call` on the UI thread and returns once it has run; called from the worker.
    virtual void RunOnUiThread(const std::function<void()>& call) = 0;
    // The progress display of a transfer titled `title`; its Cancel calls session.Cancel().
    virtual std::unique_ptr<ProgressDisplay> MakeProgressDisplay(const std::string& title,
                                                                 TransferSession& session) = 0;
};

class TransferSession {
  public:
    using Transaction = std::function<TransactionResult(UserHost&)>;

    explicit TransferSession(TransferFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    // On the UI thread: runs `transaction` on a worker to its end and returns its result. Status
    // texts go to `window` as well as to the display, messages to `window` alone; the display
    // shows the steps of `plan`. An exception on the worker is shown as "Internal error" and fails
    // the transaction. Refused (Failed) while another runs.
    TransactionResult Run(const std::string& title, UserHost& window, StopToken& stop,
                          const Transaction& transaction, TransferPlan plan = TransferPlan::Single);

    // True from the start of Run until it returns, however it ends.
    bool Busy() const { return busy_; }

    // On the UI thread: the user's Cancel. The transaction ends the link at its next command or
    // block boundary. Nothing happens when no transfer runs.
    void Cancel();
    // On the UI thread: a stop from outside the window (a signal, the session ending). Cancels,
    // and the messages the transfer still has are not shown: nobody is there to answer them.
    // The front-end dismisses a message box already open.
    void StopFromOutside();
    // True when the last transfer was stopped from outside.
    bool StoppedFromOutside() const { return unattended_; }

  private:
    class WorkerHost;
    class Current;

    TransferFrontEnd& frontEnd_;
    // All four are read and written on the UI thread only.
    bool busy_ = false;
    bool unattended_ = false;
    StopToken* stop_ = nullptr;
    TransferProgress* progress_ = nullptr;
};

}  // namespace tessera
