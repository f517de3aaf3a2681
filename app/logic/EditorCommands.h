#pragma once
// The window's commands that live outside the window: import (buttons 1004, 1037) and transfer
// (buttons 1002, 1003). Each runs to completion on the window it is given.

#include <functional>

namespace tessera {

class EditorWindow;

struct EditorCommands {
    std::function<void(EditorWindow&)> downloadConfiguration;      // button 1002
    std::function<void(EditorWindow&)> uploadConfiguration;        // button 1003
    std::function<void(EditorWindow&)> importOutputConfiguration;  // button 1004
    std::function<void(EditorWindow&)> importExecute;              // button 1037
};

// The commands this build of the editor has; a command left empty reports that it is missing.
EditorCommands BuiltInEditorCommands();

}  // namespace tessera
