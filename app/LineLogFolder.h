#pragma once
// Where the window keeps its line logs: one file a transfer in the user's state folder, the
// newest ten kept, and whether the user keeps them at all (remembered between runs).

#include <string>

#include "app/logic/EditorView.h"

namespace tessera::gui {

// $XDG_STATE_HOME/tessera, or ~/.local/state/tessera.
std::string LineLogFolder();

// A new log for a transfer ("download", "upload") after removing all but the nine newest.
LineLogTarget OpenLineLogFile(const std::string& what);

bool KeepLineLogSetting();
void SetKeepLineLogSetting(bool keep);

}  // namespace tessera::gui
