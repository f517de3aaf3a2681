// Load and Save: moving the configuration between the window and a .cvx file.

#include "app/logic/ChosenFile.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"
#include "image/ConfigFile.h"
#include "platform/FileIo.h"

namespace tessera {

void EditorWindow::LoadConfiguration() {
    const auto path = view_.AskOpenFileName(msg::kLoadDialogTitle);
    if (!path) {
        return;
    }
    const FileRead read = ReadChosenFile(*path);
    if (!read.ok) {
        view_.ShowMessage(std::string(msg::kCannotRead) + "\n" + *path + "\n\n" + read.error +
                              ".\n" + msg::kLoadNothingChanged,
                          MessageIcon::Stop);
        return;
    }
    // Judged in a scratch buffer: a refused file must not cost the configuration in memory.
    const JudgedFile judged = JudgeConfigurationFile(read.bytes);
    switch (judged.outcome) {
        case LoadOutcome::Invalid:
            view_.ShowMessage(msg::kFileInvalid, MessageIcon::Stop);
            return;
        case LoadOutcome::ChecksumMismatch:
            view_.ShowMessage(msg::kChecksumIncorrect, MessageIcon::Stop);
            return;
        case LoadOutcome::Loaded:
            break;
    }
    compactImage = judged.compact;
    extendedImage = judged.extended;
    SetLoadedState();
    RefreshLocalSummary();
}

void EditorWindow::SaveConfiguration() {
    const auto path = view_.AskSaveFileName();
    if (!path) {
        return;
    }
    const FileWrite saved = WriteFileAtomically(*path, ImageToSave(compactImage, extendedImage));
    if (!saved.ok) {
        view_.ShowMessage(
            std::string(msg::kCannotSave) + "\n" + *path + "\n\n" + saved.error + ".\n" +
                (saved.oldFileKept ? msg::kSaveNothingWritten : msg::kSaveNoFileWritten),
            MessageIcon::Stop);
    }
}

}  // namespace tessera
