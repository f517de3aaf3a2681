#pragma once
// Dialog 102 on the Win32 dialog manager: forwards every click, drop and window-menu command to
// the window's logic and carries out what the logic asks of the view.

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/logic/EditorView.h"
#include "app/logic/EditorWindow.h"
#include "app/logic/LineLogs.h"
#include "platform/windows/RegistrySettings.h"

namespace tessera::win32 {

class EditorWindowDialog final : public EditorView {
  public:
    explicit EditorWindowDialog(TransferLineFactory makeLine);
    ~EditorWindowDialog() override;
    EditorWindowDialog(const EditorWindowDialog&) = delete;
    EditorWindowDialog& operator=(const EditorWindowDialog&) = delete;

    // Shows the window modally until Exit; `startFile` is loaded once the window is up.
    void Run(const std::optional<std::string>& startFile);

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

  private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnDropFiles(HDROP drop);
    // Sets the window's result of a message the dialog procedure answered.
    INT_PTR Answer(LRESULT result);

    HWND window_ = nullptr;
    // The settings under HKCU\Software\tessera, the line logs in %LOCALAPPDATA%\tessera\logs.
    RegistrySettings settings_;
    FolderLineLogs lineLogs_;
    EditorWindow logic_;
    std::optional<std::string> startFile_;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    int waitCursors_ = 0;
    DWORD uiThread_ = 0;
    // A worker's call waiting to run on the window's thread.
    std::mutex callMutex_;
    std::condition_variable callServed_;
    bool callDone_ = false;
};

}  // namespace tessera::win32
