#include "app/TransferRunner.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <thread>

#include "app/MessageBoxes.h"
#include "app/TransferProgressDialog.h"
#include "common/Messages.h"

namespace tessera::gui {
namespace {

// The host the worker sees: each call runs on the GUI thread while the worker waits.
class GuiThreadHost final : public UserHost {
  public:
    GuiThreadHost(TransferProgressDialog& progress, UserHost& window)
        : progress_(progress), window_(window) {}

    void SetStatus(const std::string& text) override {
        OnGuiThread([&] {
            window_.SetStatus(text);
            progress_.ShowStatus(text);
        });
    }

    void ShowMessage(const std::string& text, MessageIcon icon) override {
        OnGuiThread([&] {
            // The wait cursor of the transfer is not the pointer for pressing OK.
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            ShowMessageBox(&progress_, text, icon);
            QGuiApplication::restoreOverrideCursor();
        });
    }

    void ShowStep(TransferStep step) override {
        OnGuiThread([&] { progress_.ShowStep(step); });
    }

    void ShowProgress(int done, int total) override {
        OnGuiThread([&] { progress_.ShowBlocks(done, total); });
    }

  private:
    template <typename Call>
    void OnGuiThread(Call call) {
        if (QThread::currentThread() == progress_.thread()) {
            call();
            return;
        }
        QMetaObject::invokeMethod(&progress_, call, Qt::BlockingQueuedConnection);
    }

    TransferProgressDialog& progress_;
    UserHost& window_;
};

}  // namespace

TransactionResult RunTransactionOnWorker(
    QWidget* window, UserHost& windowHost, const QString& title, StopToken& stop,
    const std::function<TransactionResult(UserHost&)>& transaction) {
    TransferProgressDialog progress(window, title);
    progress.OfferCancel(stop);
    GuiThreadHost host(progress, windowHost);
    TransactionResult result = TransactionResult::Failed;
    bool escaped = false;
    std::thread worker([&] {
        try {
            result = transaction(host);
        } catch (...) {
            escaped = true;  // reported below, on the GUI thread
        }
        QMetaObject::invokeMethod(
            &progress, [&progress] { progress.Finish(); }, Qt::QueuedConnection);
    });
    progress.exec();
    // Only an application told to quit ends the modal run early: serve the worker to its end.
    while (!progress.Finished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    if (escaped) {
        ShowMessageBox(window, msg::kInternalError, MessageIcon::Stop);
        return TransactionResult::Failed;
    }
    return result;
}

}  // namespace tessera::gui
