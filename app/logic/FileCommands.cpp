// Load and Save: moving the configuration between the window and a .cvx file.

#include "app/logic/ChosenFile.h"
#include "app/logic/EditorWindow.h"
#include "common/FillMessage.h"
#include "common/Messages.h"
#include "image/ConfigFile.h"
#include "platform/FileIo.h"

namespace tessera {

// The question comes before the file dialog, so answering Cancel never opens the dialog.
void EditorWindow::LoadConfiguration() {
    if (!ConfirmDiscardChanges()) {
        return;
    }
    const auto path = view_.AskOpenFileName(msg::kLoadDialogTitle, FileDialogFolder());
    // The user cancelled the file dialog: nothing is changed.
    if (!path) {
        return;
    }
    LoadConfigurationFrom(*path);
}

bool EditorWindow::LoadConfigurationFrom(const std::string& path) {
    const FileRead read = ReadChosenFile(path);
    // On a failed read the message names the path and the system's reason, and the images stay as
    // they were.
    if (!read.ok) {
        view_.ShowMessage(CannotReadChosenFileMessage(path, read.error), MessageIcon::Stop);
        return false;
    }
    // Judged in a scratch buffer: a refused file must not cost the configuration in memory.
    const JudgedFile judged = JudgeConfigurationFile(read.bytes);
    if (judged.outcome != LoadOutcome::Loaded) {
        view_.ShowMessage(RefusalMessage(judged.outcome), MessageIcon::Stop);
        return false;
    }
    // Only a file judged Loaded reaches this point. Both images are replaced, the buttons are
    // enabled, the summary is rebuilt, and the title then takes the file's name.
    compactImage_ = judged.compact;
    extendedImage_ = judged.extended;
    SetLoadedState();
    RefreshLocalSummary();
    ConfigurationReplaced(FileNameOf(path));
    RememberFolderOf(path);
    return true;
}

bool EditorWindow::SaveConfiguration() {
    // The title's name is the file's or the model's: Save offers it, in the last folder used.
    const auto path = view_.AskSaveFileName(msg::kSaveDialogTitle, FileDialogFolder(),
                                            SuggestedFileName(configurationName_));
    if (!path) {
        return false;
    }
    // If the write fails, the message says whether the earlier file is still there (oldFileKept)
    // or no file was written.
    const FileWrite saved = WriteFileAtomically(*path, ImageToSave(compactImage_, extendedImage_));
    if (!saved.ok) {
        view_.ShowMessage(
            std::string(msg::kCannotSave) + "\n" + *path + "\n\n" + saved.error + ".\n" +
                (saved.oldFileKept ? msg::kSaveNothingWritten : msg::kSaveNoFileWritten),
            MessageIcon::Stop);
        return false;
    }
    // The file was written, but some of its attributes were not kept; this is only a notice, and
    // the save still counts.
    if (!saved.notKept.empty()) {
        view_.ShowMessage(FillMessage(msg::kAttributesNotKeptFormat, *path) + saved.notKept + ".",
                          MessageIcon::None);
    }
    ConfigurationReplaced(FileNameOf(*path));
    RememberFolderOf(*path);
    return true;
}

bool EditorWindow::AcceptsDrop(const std::vector<std::string>& paths) const {
    // Takes exactly one non-empty path while the window is idle; a drop of two files is refused.
    return !Busy() && paths.size() == 1 && !paths.front().empty();
}

void EditorWindow::OnDropFiles(const std::vector<std::string>& paths) {
    if (!AcceptsDrop(paths)) {
        return;
    }
    // Holds the window busy while the unsaved-changes question is open, so a second drop or a
    // click is refused.
    const CommandScope running(commandRunning_);
    if (ConfirmDiscardChanges()) {
        LoadConfigurationFrom(paths.front());
    }
}

void EditorWindow::OpenAtStart(const std::string& path) {
    if (Busy()) {
        return;
    }
    const CommandScope running(commandRunning_);
    // Unlike Load and a drop, this does not ask about unsaved changes before it loads.
    LoadConfigurationFrom(path);
}

}  // namespace tessera
