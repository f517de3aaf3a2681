#pragma once
// The modal display of a running transfer: the transaction's steps, the current status text and
// blocks done of blocks in all. It cannot be closed until the transfer has ended; Cancel asks the
// transfer to stop.

#include <QDialog>
#include <memory>
#include <string>

#include "common/UserHost.h"
#include "device/StopToken.h"

namespace Ui {
class TransferProgressDialog;
}

namespace tessera::gui {

class TransferProgressDialog : public QDialog {
    Q_OBJECT
  public:
    TransferProgressDialog(QWidget* parent, const QString& title);
    ~TransferProgressDialog() override;

    // The transaction's steps, `step` being the one it has reached.
    void ShowStep(TransferStep step);
    // The status line's text, on one line.
    void ShowStatus(const std::string& text);
    void ShowBlocks(int done, int total);
    // Cancel sets `stop` (once: the button is then disabled); the transfer ends the link at its
    // next command or block boundary and the display closes when it has.
    void OfferCancel(StopToken& stop);
    // What pressing Cancel does, for a stop that comes from outside the window.
    void Cancel();
    // The transfer has ended: the display closes and may be closed.
    void Finish();
    bool Finished() const { return finished_; }

  public slots:
    // Escape and closing the window are refused while the transfer runs.
    void reject() override;

  private:
    std::unique_ptr<Ui::TransferProgressDialog> ui_;
    bool finished_ = false;
};

}  // namespace tessera::gui
