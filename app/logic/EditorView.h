#pragma once
// What the editor window's logic asks of the screen. Each front-end implements it; the unit tests
// implement it with a recording fake.

#include <memory>
#include <optional>
#include <string>

#include "app/logic/ConnectChoice.h"
#include "app/logic/ControlIds.h"
#include "app/logic/LineLogs.h"
#include "app/logic/TransferSession.h"
#include "common/UserHost.h"
#include "platform/SettingsStore.h"

namespace tessera {

// What the user chose when asked about changes that are not saved.
enum class SaveChangesAnswer { Save, Discard, Cancel };

class EditorView : public UserHost, public TransferFrontEnd {
  public:
    // Controls, by the ids of ControlIds.h.
    virtual void EnableControl(int id, bool enabled) = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual bool IsChecked(int id) const = 0;
    // Replaces the whole text of a static text or an edit field.
    virtual void SetItemText(int id, const std::string& text) = 0;
    virtual std::string ItemText(int id) const = 0;
    virtual void LimitText(int id, int characters) = 0;
    // Moves the keyboard focus there and shows where it is.
    virtual void FocusControl(int id) = 0;

    // The window itself.
    virtual void SetWindowTitle(const std::string& title) = 0;
    virtual void InstallAboutEntry(const std::string& menuText) = 0;  // runs OnSystemCommand(16)
    // A checked menu entry that runs OnSystemCommand(ctl::kKeepLineLogCommand).
    virtual void InstallLineLogEntry(const std::string& menuText, bool checked) = 0;
    virtual void CheckLineLogEntry(bool checked) = 0;
    virtual void ShowWindowIcon() = 0;
    virtual void ShowAbout() = 0;    // modal; returns when the About box is closed
    virtual void EndModalRun() = 0;  // the window closes and the program ends
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // File dialogs for .cvx files, titled by what asks, opening in `folder` (empty: the dialog's
    // own default); nothing when the user cancels. The save dialog offers the file name `name`
    // (empty: none) and has already asked before replacing an existing file.
    virtual std::optional<std::string> AskOpenFileName(const std::string& title,
                                                       const std::string& folder) = 0;
    virtual std::optional<std::string> AskSaveFileName(const std::string& title,
                                                       const std::string& folder,
                                                       const std::string& name) = 0;
    // Modal: save the changes first, discard them, or cancel what was about to lose them.
    virtual SaveChangesAnswer AskSaveChanges(const std::string& question) = 0;

    // The connect dialog, opened at `opening`; nothing when the user cancels. With
    // `offerBackup` it also offers to save the processor's configuration before an upload.
    virtual std::optional<ConnectChoice> AskConnection(const ConnectChoice& opening,
                                                       bool offerBackup) = 0;

    // The user's settings that outlive a run, where this system keeps them.
    virtual SettingsStore& Settings() = 0;

    void SetStatus(const std::string& text) final { SetItemText(ctl::kStatusLine, text); }
};

// Shows the wait cursor for the life of the object.
class WaitCursor {
  public:
    explicit WaitCursor(EditorView& view) : view_(view) { view_.BeginWaitCursor(); }
    ~WaitCursor() { view_.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    EditorView& view_;
};

}  // namespace tessera
