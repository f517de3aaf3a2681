/*
 * Sets up the editor window's controls, sends button and window-menu commands to their handlers
 * and switches the controls that depend on a loaded configuration. OnCommand and OnSystemCommand
 * refuse all work while Busy() holds. OnCommand also keeps commandRunning_ set for the whole
 * handler, so a click that arrives while a dialog is open is turned away. Download, Upload and
 * both Import commands pass the window to free functions that are friends of the class and so
 * reach its images. The two summary texts are rebuilt from the images by BuildOutputSummary.
 */
#include "app/logic/EditorWindow.h"

#include <utility>

#include "app/logic/ImportCommands.h"
#include "app/logic/TransferCommands.h"
#include "common/Messages.h"
#include "image/OutputSummary.h"

namespace tessera {

// The session is built on the view itself; logs_ may be null, and then there is no line-log menu
// entry and no line log.
EditorWindow::EditorWindow(EditorView& view, TransferLineFactory makeLine, LineLogStore* logs)
    : view_(view), makeLine_(std::move(makeLine)), session_(view), logs_(logs) {}

void EditorWindow::OnInitDialog() {
    // destinationOutput_ starts zero-initialised, so each destination field first shows "0".
    UpdateData();
    view_.InstallAboutEntry(msg::kAboutMenuItem);
    // Without a log store the entry is never installed, and OnSystemCommand leaves
    // kKeepLineLogCommand to the default handling.
    if (logs_ != nullptr) {
        view_.InstallLineLogEntry(msg::kKeepLineLogAction, logs_->Keep());
    }
    view_.ShowWindowIcon();
    // Nothing is loaded yet: Import, Save and Upload stay off until SetLoadedState.
    for (const int id : ctl::kLoadedButtons) {
        view_.EnableControl(id, false);
    }
    view_.SetStatus(msg::kStatusEmpty);
    view_.SetItemText(ctl::kImportedSummary, msg::kImportedSummaryInitial);
    view_.SetItemText(ctl::kLocalSummary, msg::kLocalSummaryInitial);
    view_.EnableControl(ctl::kImportExecute, false);
    for (const int id : ctl::kCopyCheckBox) {
        view_.EnableControl(id, false);
    }
    for (const int id : ctl::kDestinationField) {
        view_.EnableControl(id, false);
    }
    // Each destination field holds a single character.
    for (const int id : ctl::kDestinationField) {
        view_.LimitText(id, 1);
    }
    destinationOutput_.fill(0);
    ShowTitle();
    // Load is where a new user starts; showing the focus there tells keyboard users it works.
    view_.FocusControl(ctl::kLoad);
}

bool EditorWindow::OnCommand(int id) {
    // Returning false leaves the click unhandled, so a command is never started inside another
    // command's dialogs or during a transfer.
    if (Busy()) {
        return false;
    }
    // Restores the earlier flag when the switch returns, even by an exception, so Busy() is true
    // for as long as any dialog of the command is open.
    const CommandScope running(commandRunning_);
    switch (id) {
        case ctl::kLoad:
            LoadConfiguration();
            return true;
        case ctl::kSave:
            SaveConfiguration();
            return true;
        case ctl::kDownload:
            DownloadConfiguration();
            return true;
        case ctl::kUpload:
            UploadConfiguration();
            return true;
        case ctl::kImport:
            ImportOutputConfiguration();
            return true;
        case ctl::kImportExecute:
            ImportExecute();
            return true;
        case ctl::kExit:
            // The program ends only when ConfirmDiscardChanges lets it go on; cancelling the
            // question keeps the window open.
            if (ConfirmDiscardChanges()) {
                view_.EndModalRun();
            }
            return true;
        default:
            return false;
    }
}

bool EditorWindow::OnSystemCommand(unsigned id) {
    if (Busy()) {
        return false;
    }
    // The low four bits are dropped: 0x13 & 0xFFF0 gives 0x10, the About command.
    switch (id & ctl::kSystemCommandMask) {
        case ctl::kAboutCommand:
            view_.ShowAbout();
            return true;
        case ctl::kKeepLineLogCommand:
            if (logs_ == nullptr) {
                return false;
            }
            // Flips the setting and sets the menu check from what the store then reports.
            logs_->SetKeep(!logs_->Keep());
            view_.CheckLineLogEntry(logs_->Keep());
            return true;
        default:
            return false;
    }
}

std::optional<LineLogTarget> EditorWindow::OpenLineLog(const std::string& what) {
    // Nothing when there is no store or the user has not chosen to keep logs.
    if (logs_ == nullptr || !logs_->Keep()) {
        return std::nullopt;
    }
    return logs_->Open(what);
}

void EditorWindow::DownloadConfiguration() {
    // A download replaces the configuration in memory, so the question comes first; Upload does
    // not ask.
    if (!ConfirmDiscardChanges()) {
        return;
    }
    RunDownload(*this, makeLine_);
}

void EditorWindow::UploadConfiguration() {
    RunUpload(*this, makeLine_);
}

void EditorWindow::ImportOutputConfiguration() {
    RunImportOutputConfiguration(*this);
}

void EditorWindow::ImportExecute() {
    RunImportExecute(*this);
}

void EditorWindow::SetLoadedState() {
    view_.SetStatus(msg::kStatusLoaded);
    for (const int id : ctl::kLoadedButtons) {
        view_.EnableControl(id, true);
    }
}

// Leaves the status line as it is, unlike SetLoadedState.
void EditorWindow::ClearLoadedState() {
    for (const int id : ctl::kLoadedButtons) {
        view_.EnableControl(id, false);
    }
    view_.EnableControl(ctl::kImportExecute, false);
    for (const int id : ctl::kCopyCheckBox) {
        view_.EnableControl(id, false);
    }
    for (const int id : ctl::kDestinationField) {
        view_.EnableControl(id, false);
    }
}

void EditorWindow::UpdateData() {
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        view_.SetItemText(ctl::kDestinationField[k], std::to_string(destinationOutput_[k]));
    }
}

void EditorWindow::RefreshLocalSummary() {
    // Call this after compactImage_ changes; the text is not updated on its own.
    view_.SetItemText(ctl::kLocalSummary, BuildOutputSummary(compactImage_, SummaryKind::Local));
}

void EditorWindow::ShowImportedSummary(std::span<const std::uint8_t> compactData) {
    view_.SetItemText(ctl::kImportedSummary,
                      BuildOutputSummary(compactData, SummaryKind::Imported));
}

}  // namespace tessera
