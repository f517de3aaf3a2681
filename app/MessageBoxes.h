#pragma once
// The editor's message boxes: the application's name as title, the OK button only, but for the
// question before unsaved changes are lost.

#include <string>

#include "app/logic/EditorView.h"
#include "common/UserHost.h"

class QWidget;

namespace tessera::gui {

// Modal over `parent`; returns when the user has dismissed it.
void ShowMessageBox(QWidget* parent, const std::string& text, MessageIcon icon);

// Save, Discard or Cancel before unsaved changes are lost; Escape and closing the box cancel.
SaveChangesAnswer AskSaveChangesBox(QWidget* parent, const std::string& question);

}  // namespace tessera::gui
