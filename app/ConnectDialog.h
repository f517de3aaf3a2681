#pragma once
// Dialog 130: the COM port and the speed of a download or an upload, asked before every transfer.

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/logic/ConnectChoice.h"

namespace Ui {
class ConnectDialog;
}

namespace tessera::gui {

class ConnectDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ConnectDialog(QWidget* parent = nullptr);
    ~ConnectDialog() override;

    int baudIndex = -1;        // checked radio button: index of protocol::kOfferedBauds
    int portIndex = -1;        // selected entry: 0 "COM 1" .. 15 "COM 16"
    bool offerBackup = false;  // an upload: the backup check box is shown, unticked
    bool backup = false;

  public slots:
    // Takes the choices out of the controls, then closes with OK.
    void accept() override;

  protected:
    // Puts the members' choices into the controls each time the dialog opens.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void KeepCheckedSpeedTabStop();
    // The line under the list: which device the selected entry opens, or that there is none.
    void ShowPortDevice();
    void FitPortDevice();

    std::unique_ptr<Ui::ConnectDialog> ui_;
    QStringList portDevice_;  // the line's full text, before it is fitted to the dialog
};

// Opens the dialog at `opening`; the user's choice after OK, nothing after Cancel.
// With `offerBackup` (an upload) the dialog also offers to save the processor's configuration
// first.
std::optional<ConnectChoice> AskConnectChoice(QWidget* parent, const ConnectChoice& opening,
                                              bool offerBackup = false);

}  // namespace tessera::gui
