/*
 * Runs one transaction on a worker thread while the UI thread sits in the progress display's modal
 * loop. WorkerHost passes every call the worker makes through RunOnUiThread, so the window and the
 * progress are touched on the UI thread alone. Current publishes the stop token and the progress
 * for Cancel only while Run is inside, and Raised keeps busy_ set for the same span. When the
 * transaction ends, the worker closes the display; that lets RunModal return and Run join the
 * thread.
 */
#include "app/logic/TransferSession.h"

#include <exception>
#include <thread>

#include "common/Messages.h"

namespace tessera {

// The host the worker sees: each call runs on the UI thread while the worker waits.
class TransferSession::WorkerHost final : public UserHost {
  public:
    WorkerHost(TransferSession& session, TransferProgress& progress, UserHost& window)
        : session_(session), progress_(progress), window_(window) {}

    void SetStatus(const std::string& text) override {
        // The lambda captures `text` by reference. RunOnUiThread returns only after the lambda has
        // run, so `text` is still alive when it is read.
        session_.frontEnd_.RunOnUiThread([&] {
            window_.SetStatus(text);
            progress_.Status(text);
        });
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        session_.frontEnd_.RunOnUiThread([&] {
            // Read on the UI thread when each message comes, so once StopFromOutside has run,
            // every later message of the running transfer is dropped.
            if (!session_.unattended_) {
                window_.ShowMessage(text, icon);
            }
        });
    }
    void ShowStep(TransferStep step) override {
        session_.frontEnd_.RunOnUiThread([&] { progress_.Step(step); });
    }
    void ShowPhase(TransferPhase phase) override {
        session_.frontEnd_.RunOnUiThread([&] { progress_.Phase(phase); });
    }
    void ShowOutcome(const std::string& status) override {
        session_.frontEnd_.RunOnUiThread([&] { progress_.Outcome(status); });
    }
    void ShowProgress(int done, int total) override {
        session_.frontEnd_.RunOnUiThread([&] { progress_.Blocks(done, total); });
    }

  private:
    TransferSession& session_;
    TransferProgress& progress_;
    UserHost& window_;
};

namespace {

// Sets a flag for the life of the object, so an exception cannot leave it set.
class Raised {
  public:
    explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
    ~Raised() { flag_ = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

  private:
    bool& flag_;
};

}  // namespace

// What Cancel reaches, for the life of the object: a transfer that has ended has nothing to stop.
class TransferSession::Current {
  public:
    Current(TransferSession& session, StopToken& stop, TransferProgress& progress)
        : session_(session) {
        session_.stop_ = &stop;
        session_.progress_ = &progress;
    }
    ~Current() {
        session_.stop_ = nullptr;
        session_.progress_ = nullptr;
    }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

  private:
    TransferSession& session_;
};

TransactionResult TransferSession::Run(const std::string& title, UserHost& window, StopToken& stop,
                                       const Transaction& transaction, TransferPlan plan) {
    // A second Run started during a running one is refused and leaves the running one's state
    // alone.
    if (busy_) {
        return TransactionResult::Failed;
    }
    const Raised busy(busy_);
    // Reset at every run, so StoppedFromOutside speaks of the last transfer only.
    unattended_ = false;
    const std::unique_ptr<ProgressDisplay> display = frontEnd_.MakeProgressDisplay(title, *this);
    TransferProgress progress(*display, plan);
    // The objects are destroyed in reverse order after the join. Current goes first, so Cancel
    // loses its pointers before the progress and the display are gone.
    const Current current(*this, stop, progress);
    WorkerHost host(*this, progress, window);
    // Stays Failed when the transaction throws.
    TransactionResult result = TransactionResult::Failed;
    bool escaped = false;
    std::thread worker([&] {
        try {
            result = transaction(host);
        } catch (...) {
            escaped = true;  // reported below, on the UI thread
        }
        // Runs whether the transaction returned or threw, and after `result` or `escaped` is set.
        // This Close is what lets RunModal below return.
        frontEnd_.RunOnUiThread([&] { display->Close(); });
    });
    display->RunModal();
    // Once RunModal has returned, the worker has nothing left to do but return from RunOnUiThread
    // and end.
    worker.join();
    if (escaped) {
        if (!unattended_) {
            window.ShowMessage(msg::kInternalError, MessageIcon::Stop);
        }
        return TransactionResult::Failed;
    }
    return result;
}

void TransferSession::Cancel() {
    // Outside a Run there is nothing to stop. A repeated Cancel neither requests the stop again
    // nor redraws.
    if (stop_ == nullptr || stop_->Requested()) {
        return;
    }
    stop_->Request();
    progress_->Stopping();
}

void TransferSession::StopFromOutside() {
    if (stop_ == nullptr) {
        return;
    }
    // Set before Cancel, so messages are suppressed even when the stop had already been requested
    // by the user.
    unattended_ = true;
    Cancel();
}

}  // namespace tessera
