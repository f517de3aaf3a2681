#pragma once
// The editor window's data and rules: what each command does to the images and the controls.
// The window on screen only draws, forwards clicks here and implements EditorView.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/EditorView.h"
#include "app/logic/FileDialogPlaces.h"
#include "app/logic/TransferLine.h"
#include "app/logic/TransferSession.h"
#include "image/Layout.h"

namespace tessera {

class EditorWindow {
  public:
    // Download and Upload talk over the lines `makeLine` gives, one per transaction, and keep
    // their line logs in `logs` when the user chooses to; without `logs` none is kept.
    EditorWindow(EditorView& view, TransferLineFactory makeLine, LineLogStore* logs = nullptr);

    // Sets up the controls once the window exists; the window calls it before it is shown.
    void OnInitDialog();

    // Runs the handler of a button; false when the id has none or the window is busy.
    bool OnCommand(int id);
    // A window-menu command; false when it is left to the window's default handling.
    bool OnSystemCommand(unsigned id);
    // A command has its dialogs open or a transfer runs: no command, drop or Exit is taken.
    bool Busy() const { return commandRunning_ || session_.Busy(); }
    // The transfer that runs now, for the front-end's Cancel and stops from outside.
    TransferSession& Session() { return session_; }
    // The file named on the command line, loaded as Load would once the window is up.
    void OpenAtStart(const std::string& path);

    void LoadConfiguration();
    // Loads the file at `path` as Load does once its dialog has answered: for a dropped file and
    // the file named at start too. True when it loaded.
    bool LoadConfigurationFrom(const std::string& path);
    // True when the file was written.
    bool SaveConfiguration();
    void DownloadConfiguration();
    void UploadConfiguration();
    void ImportOutputConfiguration();
    void ImportExecute();

    // Files dropped on the window: exactly one is taken, as Load takes the file its dialog names.
    bool AcceptsDrop(const std::vector<std::string>& paths) const;
    void OnDropFiles(const std::vector<std::string>& paths);

    // What the title names and whether unsaved changes are at stake: a load, download or save
    // replaces the configuration under `name`; Import Execute that copied something changes it;
    // a failed download leaves nothing that can be saved or named.
    void ConfigurationReplaced(const std::string& name);
    void ConfigurationChanged();
    void ConfigurationForgotten();
    bool HasUnsavedChanges() const { return unsavedChanges_; }
    // Asks before unsaved changes are lost; true when the caller may go on.
    bool ConfirmDiscardChanges();

    // The only gates of Save, Upload, Import and the import controls.
    void SetLoadedState();
    void ClearLoadedState();

    // Writes destinationOutput into the destination fields. Only Import Execute reads them back,
    // with its own one rule for a field left empty.
    void UpdateData();

    void RefreshLocalSummary();
    void ShowImportedSummary(std::span<const std::uint8_t> compactData);

    EditorView& view() { return view_; }
    // Where the next file dialog opens: the folder of the last file loaded, saved or imported,
    // in this run or an earlier one; "" for the dialog's own default.
    std::string FileDialogFolder() const { return DialogFolder(view_.Settings()); }
    // `path` was loaded, saved or imported.
    void RememberFolderOf(const std::string& path) {
        tessera::RememberFolderOf(view_.Settings(), path);
    }
    // This transfer's line log ("download", "upload") when the user keeps one; nothing when not.
    std::optional<LineLogTarget> OpenLineLog(const std::string& what);

    // The window's images, written only by its own commands on the UI thread.
    const CompactImage& CompactData() const { return compactImage_; }
    const ExtendedImage& ExtendedData() const { return extendedImage_; }
    const CompactImage& ImportData() const { return importImage_; }
    const std::array<std::uint32_t, ctl::kImportOutputs>& DestinationOutputs() const {
        return destinationOutput_;
    }

  private:
    friend void RunImportOutputConfiguration(EditorWindow& window);
    friend void RunImportExecute(EditorWindow& window);
    friend void RunDownload(EditorWindow& window, const TransferLineFactory& makeLine);
    friend void RunUpload(EditorWindow& window, const TransferLineFactory& makeLine);

    // Marks a command as running, its dialogs open, for the life of the object.
    class CommandScope {
      public:
        explicit CommandScope(bool& running) : running_(running), was_(running) { running_ = true; }
        ~CommandScope() { running_ = was_; }
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

      private:
        bool& running_;
        bool was_;
    };

    void ShowTitle();

    EditorView& view_;
    TransferLineFactory makeLine_;
    TransferSession session_;
    LineLogStore* logs_;
    CompactImage importImage_{};  // compact form of the last imported file
    std::array<std::uint32_t, ctl::kImportOutputs> destinationOutput_{};
    CompactImage compactImage_{};
    ExtendedImage extendedImage_{};
    std::string configurationName_;  // file name or model name; empty when there is none
    bool unsavedChanges_ = false;
    bool commandRunning_ = false;  // a command has its dialogs open
};

}  // namespace tessera
