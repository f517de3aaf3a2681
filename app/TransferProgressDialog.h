#pragma once
// The modal display of a running transfer: the transaction's steps, the current status text and
// blocks done of blocks in all. It cannot be closed until the transfer has ended; Cancel asks the
// transfer to stop, and so do stops from outside the window.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "app/OutsideStopWatch.h"
#include "app/logic/TransferSession.h"

namespace Ui {
class TransferProgressDialog;
}

namespace tessera::gui {

class TransferProgressDialog : public QDialog, public ProgressDisplay {
    Q_OBJECT
  public:
    // Cancel goes to `session`; `ended` hears, as the display goes, what stopped the transfer
    // from outside.
    TransferProgressDialog(QWidget* parent, const QString& title, TransferSession& session,
                           std::function<void(OutsideStop)> ended);
    ~TransferProgressDialog() override;

    void ShowSteps(const std::string& lines) override;
    void ShowStatus(const std::string& line) override;
    void ShowBlocks(int done, int total) override;
    void ShowStopping() override;
    void RunModal() override;
    void Close() override;

  public slots:
    // Escape and closing the window are refused while the transfer runs.
    void reject() override;

  private:
    // A stop from outside: Cancel, and answer the message box that may hold the transaction.
    void StopUnattended();

    std::unique_ptr<Ui::TransferProgressDialog> ui_;
    TransferSession& session_;
    std::function<void(OutsideStop)> ended_;
    OutsideStopWatch outside_;
    bool finished_ = false;
};

}  // namespace tessera::gui
