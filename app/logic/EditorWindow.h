#pragma once
// The editor window's data and rules: what each command does to the images and the controls.
// The window on screen only draws, forwards clicks here and implements EditorView.

#include <array>
#include <cstdint>
#include <span>

#include "app/logic/EditorCommands.h"
#include "app/logic/EditorView.h"
#include "image/Layout.h"

namespace tessera {

class EditorWindow {
  public:
    EditorWindow(EditorView& view, EditorCommands commands);

    // Sets up the controls once the window exists; the window calls it before it is shown.
    void OnInitDialog();

    // Runs the handler of a button; false when the id has none.
    bool OnCommand(int id);
    // A window-menu command; false when it is left to the window's default handling.
    bool OnSystemCommand(unsigned id);

    void LoadConfiguration();
    void SaveConfiguration();
    void DownloadConfiguration();
    void UploadConfiguration();
    void ImportOutputConfiguration();
    void ImportExecute();

    // The only gates of Save, Upload, Import and the import controls.
    void SetLoadedState();
    void ClearLoadedState();

    // Writes destinationOutput into the destination fields. Only Import Execute reads them back,
    // with its own one rule for a field left empty.
    void UpdateData();

    void RefreshLocalSummary();
    void ShowImportedSummary(std::span<const std::uint8_t> compactData);

    EditorView& view() { return view_; }

    CompactImage importImage{};  // compact form of the last imported file
    std::array<std::uint32_t, ctl::kImportOutputs> destinationOutput{};
    CompactImage compactImage{};
    ExtendedImage extendedImage{};

  private:
    void ReportMissingCommand(const char* label);

    EditorView& view_;
    EditorCommands commands_;
};

}  // namespace tessera
