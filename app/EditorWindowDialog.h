#pragma once
// Dialog 102 on screen: draws the controls, forwards every click to the window's logic and
// carries out what the logic asks of the view.

#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FileDialogs.h"
#include "app/OutsideStopWatch.h"
#include "app/QtSettings.h"
#include "app/logic/EditorView.h"
#include "app/logic/EditorWindow.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QShowEvent;

namespace Ui {
class EditorWindowDialog;
}

namespace tessera::gui {

class EditorWindowDialog : public QDialog, public EditorView {
    Q_OBJECT
  public:
    explicit EditorWindowDialog(TransferLineFactory makeLine, QWidget* parent = nullptr);
    ~EditorWindowDialog() override;

    EditorWindow& logic() { return logic_; }
    // The control with the template's id, or null.
    QWidget* Control(int id) const;
    // Loads `path` as Load would once the window is up: the file named on the command line.
    void OpenAtStart(const std::string& path);

    void EnableControl(int id, bool enabled) override;
    void SetCheck(int id, bool checked) override;
    bool IsChecked(int id) const override;
    void SetItemText(int id, const std::string& text) override;
    std::string ItemText(int id) const override;
    void LimitText(int id, int characters) override;
    void FocusControl(int id) override;
    void SetWindowTitle(const std::string& title) override;
    void InstallAboutEntry(const std::string& menuText) override;
    void InstallLineLogEntry(const std::string& menuText, bool checked) override;
    void CheckLineLogEntry(bool checked) override;
    void ShowWindowIcon() override;
    void ShowAbout() override;
    void EndModalRun() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    std::optional<std::string> AskOpenFileName(const std::string& title,
                                               const std::string& folder) override;
    std::optional<std::string> AskSaveFileName(const std::string& title, const std::string& folder,
                                               const std::string& name) override;
    SettingsStore& Settings() override { return settings_; }
    SaveChangesAnswer AskSaveChanges(const std::string& question) override;
    void ShowMessage(const std::string& text, MessageIcon icon) override;
    std::optional<ConnectChoice> AskConnection(const ConnectChoice& opening,
                                               bool offerBackup) override;
    void RunOnUiThread(const std::function<void()>& call) override;
    std::unique_ptr<ProgressDisplay> MakeProgressDisplay(const std::string& title,
                                                         TransferSession& session) override;

  public slots:
    // Enter (the dialog's OK) never ends the program; Exit, Escape and closing the window do.
    void accept() override;
    // Escape and closing the window take Exit's way, which the logic refuses while it is busy.
    void reject() override;

  protected:
    // A modal dialog or message box has closed: the window takes the activation back.
    bool event(QEvent* event) override;
    // Showing the window clears the mark that keeps the focus frame drawn; it is set again.
    void showEvent(QShowEvent* event) override;
    // A file dragged from a file manager loads as Load would; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The local paths a drag carries; empty when anything in it is not a local file.
    static std::vector<std::string> DraggedPaths(const QMimeData* mime);
    bool AcceptsDrag(const QMimeData* mime) const;
    // Active again with the focus where it was, unless another modal window or menu is up.
    void TakeBackActivation();
    // Shift+F10 opens the window menu as the Menu key does, at the control with the focus.
    void OpenMenuFromKeyboard();
    // The transfer has ended: a stop from outside ends the program once the command settles.
    void TransferEnded(OutsideStop stopped);

    template <typename T>
    T* ControlAs(int id) const;

    std::unique_ptr<Ui::EditorWindowDialog> ui_;
    std::map<int, QWidget*> controls_;
    QtSettings settings_;
    ConfigurationFileDialog fileDialog_{this};
    FolderLineLogs lineLogs_;
    EditorWindow logic_;
    QWidget* progress_ = nullptr;  // the running transfer's display
};

}  // namespace tessera::gui
