#pragma once
// Import (button 1004) and Import Execute (button 1037) in the editor window: the import logic
// fed from the window's dialog and controls, its answer shown in them.

namespace tessera {

class EditorWindow;

// Asks for a file, reads and judges it; a file taken shows its outputs, becomes the window's
// import and sets up the copy check boxes, destination fields and Import Execute.
void RunImportOutputConfiguration(EditorWindow& window);

// Copies the imported outputs the controls choose; the local summary is rebuilt last, always.
void RunImportExecute(EditorWindow& window);

}  // namespace tessera
