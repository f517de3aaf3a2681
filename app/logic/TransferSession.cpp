#include "app/logic/TransferSession.h"

#include <exception>
#include <thread>

#include "common/Messages.h"

namespace tessera {

// The host the worker sees: each call runs on the UI thread while the worker waits.
class TransferSession::WorkerHost final : public UserHost {
  public:
    WorkerHost(TransferSession& session, ProgressDisplay& display, UserHost& window)
        : session_(session), display_(display), window_(window) {}

    void SetStatus(const std::string& text) override {
        session_.frontEnd_.RunOnUiThread([&] {
            window_.SetStatus(text);
            display_.ShowStatus(text);
        });
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        session_.frontEnd_.RunOnUiThread([&] {
            if (!session_.unattended_) {
                window_.ShowMessage(text, icon);
            }
        });
    }
    void ShowStep(TransferStep step) override {
        session_.frontEnd_.RunOnUiThread([&] { display_.ShowStep(step); });
    }
    void ShowProgress(int done, int total) override {
        session_.frontEnd_.RunOnUiThread([&] { display_.ShowBlocks(done, total); });
    }

  private:
    TransferSession& session_;
    ProgressDisplay& display_;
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
    Current(TransferSession& session, StopToken& stop, ProgressDisplay& display)
        : session_(session) {
        session_.stop_ = &stop;
        session_.display_ = &display;
    }
    ~Current() {
        session_.stop_ = nullptr;
        session_.display_ = nullptr;
    }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

  private:
    TransferSession& session_;
};

TransactionResult TransferSession::Run(const std::string& title, UserHost& window, StopToken& stop,
                                       const Transaction& transaction) {
    if (busy_) {
        return TransactionResult::Failed;
    }
    const Raised busy(busy_);
    unattended_ = false;
    const std::unique_ptr<ProgressDisplay> display = frontEnd_.MakeProgressDisplay(title, *this);
    const Current current(*this, stop, *display);
    WorkerHost host(*this, *display, window);
    TransactionResult result = TransactionResult::Failed;
    bool escaped = false;
    std::thread worker([&] {
        try {
            result = transaction(host);
        } catch (...) {
            escaped = true;  // reported below, on the UI thread
        }
        frontEnd_.RunOnUiThread([&] { display->Close(); });
    });
    display->RunModal();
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
    if (stop_ == nullptr || stop_->Requested()) {
        return;
    }
    stop_->Request();
    display_->ShowStopping();
}

void TransferSession::StopFromOutside() {
    if (stop_ == nullptr) {
        return;
    }
    unattended_ = true;
    Cancel();
}

}  // namespace tessera
