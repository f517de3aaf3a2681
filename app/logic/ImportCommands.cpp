/*
 * Wires the Import and Import Execute buttons to the import logic. RunImportOutputConfiguration
 * asks for a file and reads its bytes. It hands them, with the window's compact image, import
 * image and destination output, to ImportOutputConfiguration, and on a load shows the summary and
 * applies the returned control states. RunImportExecute reads the check marks and destination
 * texts back from the view. It passes them, with the window's import, compact and extended images,
 * to ImportExecute. The import image the first command fills is what the second reads.
 */
#include "app/logic/ImportCommands.h"

#include <string>

#include "app/logic/ChosenFile.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"
#include "import/ImportExecute.h"
#include "import/ImportOutputConfiguration.h"

namespace tessera {
namespace {

// Marks first, then enables, then Import Execute, then the numbers, as the controls always
// have been set up.
void ApplyImportControls(EditorView& view, const ImportControls& controls) {
    // Each array in ImportControls is indexed from 0 to ctl::kImportOutputs - 1, in step with
    // kCopyCheckBox and kDestinationField.
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        view.SetCheck(ctl::kCopyCheckBox[k], controls.checked[k]);
    }
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        view.EnableControl(ctl::kCopyCheckBox[k], controls.boxEnabled[k]);
    }
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        view.EnableControl(ctl::kDestinationField[k], controls.fieldEnabled[k]);
    }
    view.EnableControl(ctl::kImportExecute, controls.executeEnabled);
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        view.SetItemText(ctl::kDestinationField[k], controls.fieldTexts[k]);
    }
}

// The user's choices as they stand; enable states are the import's business, not execute's.
ImportControls ReadImportControls(const EditorView& view) {
    // Only checked and fieldTexts are filled; every other member keeps the default ImportControls
    // gives it.
    ImportControls current;
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        current.checked[k] = view.IsChecked(ctl::kCopyCheckBox[k]);
        current.fieldTexts[k] = view.ItemText(ctl::kDestinationField[k]);
    }
    return current;
}

}  // namespace

void RunImportOutputConfiguration(EditorWindow& window) {
    EditorView& view = window.view();
    const auto path = view.AskOpenFileName(msg::kImportDialogTitle, window.FileDialogFolder());
    // A cancelled dialog ends the command with nothing changed.
    if (!path) {
        return;
    }
    const FileRead read = ReadChosenFile(*path);
    if (!read.ok) {
        // An unreadable file is reported with the Stop icon; summary, controls and remembered
        // folder stay as they were.
        view.ShowMessage(CannotReadChosenFileMessage(*path, read.error), MessageIcon::Stop);
        return;
    }
    const ImportRun run = ImportOutputConfiguration(
        read.bytes, window.compactImage_, window.importImage_, window.destinationOutput_, view);
    // Any outcome other than Loaded leaves the controls and the remembered folder untouched.
    if (run.outcome != LoadOutcome::Loaded) {
        return;
    }
    view.SetItemText(ctl::kImportedSummary, run.importedSummary);
    ApplyImportControls(view, run.controls);
    // The folder is remembered only once the file has been taken.
    window.RememberFolderOf(*path);
}

void RunImportExecute(EditorWindow& window) {
    EditorView& view = window.view();
    const ExecuteResult result =
        ImportExecute(window.importImage_, window.compactImage_, window.extendedImage_,
                      window.destinationOutput_, ReadImportControls(view), view);
    if (result.focusField) {
        // focusField is an index into kDestinationField, naming the field the user must correct.
        view.FocusControl(ctl::kDestinationField[*result.focusField]);
    }
    // The configuration counts as changed only when at least one output was copied.
    if (result.copied > 0) {
        window.ConfigurationChanged();
    }
    // Runs on every path, including when nothing was copied.
    window.RefreshLocalSummary();
}

}  // namespace tessera
