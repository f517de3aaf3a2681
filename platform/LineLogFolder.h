#pragma once
// Where the editor keeps its line logs: $XDG_STATE_HOME/tessera (~/.local/state/tessera) here,
// %LOCALAPPDATA%\tessera\logs on Windows.

#include <string>

namespace tessera {

// Empty when the system names no such folder.
std::string LineLogFolder();

}  // namespace tessera
