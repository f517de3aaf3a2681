#pragma once
// The open and save dialogs for configuration files.

#include <QString>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace tessera::gui {

class PlainFileIcons;

// What one file dialog asks: open or save, its title, the folder it opens in (empty: where the
// dialog is) and the name it offers (empty: none).
struct FileDialogRequest {
    bool forSaving = false;
    std::string title;
    std::string folder;
    std::string name;
};

// Qt's own dialog everywhere, so it looks and behaves the same on every desktop and in tests.
// Its icons tell files by name only, since guessing each file's type from its contents kept the
// window busy for several frames; the style's icons it shows are read while the window waits
// (app/StandardIcons), and its rows are of one height, so it opens within a frame.
class ConfigurationFileDialog {
  public:
    explicit ConfigurationFileDialog(QWidget* window);
    ~ConfigurationFileDialog();
    ConfigurationFileDialog(const ConfigurationFileDialog&) = delete;
    ConfigurationFileDialog& operator=(const ConfigurationFileDialog&) = delete;

    // Modal over the window; the path chosen, or nothing when the user cancels.
    std::optional<std::string> Ask(const FileDialogRequest& request);

  private:
    void Make(const QString& folder);

    QWidget* window_;
    // Declared first, so it outlasts the dialog, whose file system model asks it until the end.
    std::unique_ptr<PlainFileIcons> icons_;
    std::unique_ptr<QFileDialog> dialog_;
};

}  // namespace tessera::gui
