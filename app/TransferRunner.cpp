#include "app/TransferRunner.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <memory>
#include <thread>

#include "app/MessageBoxes.h"
#include "app/TransferProgressDialog.h"
#include "common/Messages.h"
#include "platform/StopOnSignal.h"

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
            if (unattended_) {
                return;  // stopped from outside: a box would hold the link open for nobody
            }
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

    // On the GUI thread: the transfer was stopped from outside. Cancel, as the user would, and
    // answer the message box that may be holding the transaction before its X.
    void StopUnattended() {
        unattended_ = true;
        progress_.Cancel();
        for (QMessageBox* box : progress_.findChildren<QMessageBox*>()) {
            box->done(QMessageBox::Ok);
        }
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
    bool unattended_ = false;  // read and written on the GUI thread only
};

}  // namespace

TransactionResult RunTransactionOnWorker(
    QWidget* window, UserHost& windowHost, const QString& title, StopToken& stop,
    const std::function<TransactionResult(UserHost&)>& transaction, OutsideStop* outside) {
    TransferProgressDialog progress(window, title);
    progress.OfferCancel(stop);
    GuiThreadHost host(progress, windowHost);
    OutsideStop asked;
    // The handler only sets `stop` and wakes this thread; the rest happens here.
    const StopOnSignal outsideStop(stop);
    std::unique_ptr<QSocketNotifier> woken;
    if (outsideStop.WakeDescriptor() >= 0) {
        woken =
            std::make_unique<QSocketNotifier>(outsideStop.WakeDescriptor(), QSocketNotifier::Read);
        QObject::connect(woken.get(), &QSocketNotifier::activated, &progress, [&] {
            woken->setEnabled(false);
            host.StopUnattended();
        });
    }
    const auto sessionEnds = [&] {
        asked.sessionEnding = true;
        host.StopUnattended();
    };
    QMetaObject::Connection commit;
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        commit = QObject::connect(gui, &QGuiApplication::commitDataRequest, &progress,
                                  [&](QSessionManager&) { sessionEnds(); });
    }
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
    // Only an application told to quit ends the modal run early: the session is ending, so the
    // link is ended as Cancel ends it, and the worker served to its end.
    if (!progress.Finished()) {
        sessionEnds();
    }
    while (!progress.Finished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    QObject::disconnect(commit);
    asked.signal = outsideStop.Signal();
    if (outside != nullptr) {
        *outside = asked;
    }
    if (escaped) {
        if (!asked.Asked()) {
            ShowMessageBox(window, msg::kInternalError, MessageIcon::Stop);
        }
        return TransactionResult::Failed;
    }
    return result;
}

}  // namespace tessera::gui
