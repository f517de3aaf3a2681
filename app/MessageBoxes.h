#pragma once
// The editor's message boxes: the application's name as title, the OK button only.

#include <string>

#include "common/UserHost.h"

class QWidget;

namespace tessera::gui {

// Modal over `parent`; returns when the user has dismissed it.
void ShowMessageBox(QWidget* parent, const std::string& text, MessageIcon icon);

}  // namespace tessera::gui
