// Which configuration the window holds, as its title says, and the question before unsaved
// changes are lost.

#include "app/logic/EditorWindow.h"
#include "app/logic/WindowTitle.h"
#include "common/Messages.h"

namespace tessera {

void EditorWindow::ConfigurationReplaced(const std::string& name) {
    configurationName_ = name;
    unsavedChanges_ = false;
    ShowTitle();
}

void EditorWindow::ConfigurationChanged() {
    unsavedChanges_ = true;
    ShowTitle();
}

void EditorWindow::ConfigurationForgotten() {
    configurationName_.clear();
    unsavedChanges_ = false;
    ShowTitle();
}

bool EditorWindow::ConfirmDiscardChanges() {
    if (!unsavedChanges_) {
        return true;
    }
    switch (view_.AskSaveChanges(msg::kUnsavedChanges)) {
        case SaveChangesAnswer::Save:
            // A save that was cancelled or failed keeps the changes, so nothing goes on.
            return SaveConfiguration();
        case SaveChangesAnswer::Discard:
            return true;
        case SaveChangesAnswer::Cancel:
            break;
    }
    return false;
}

void EditorWindow::ShowTitle() {
    view_.SetWindowTitle(WindowTitle(configurationName_, unsavedChanges_));
}

}  // namespace tessera
