#include "app/FileDialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>
#include <QTreeView>

#include "app/StandardIcons.h"
#include "common/FillMessage.h"
#include "common/Messages.h"

namespace tessera::gui {
namespace {

// The window's making and first drawing come first.
constexpr int kReadIconsAfterMs = 300;

}  // namespace

// Icons by kind and types by suffix: nothing is read from the files listed. The file system
// model asks from a thread of its own, so the icons are made here, on the GUI thread, and only
// handed out afterwards.
class PlainFileIcons final : public QAbstractFileIconProvider {
  public:
    PlainFileIcons()
        : folder_(Standard(QStyle::SP_DirIcon)),
          file_(Standard(QStyle::SP_FileIcon)),
          drive_(Standard(QStyle::SP_DriveHDIcon)),
          computer_(Standard(QStyle::SP_ComputerIcon)) {}

    QIcon icon(IconType type) const override {
        switch (type) {
            case Folder:
                return folder_;
            case Drive:
            case Network:
                return drive_;
            case Computer:
            case Desktop:
                return computer_;
            case Trashcan:
            case File:
                break;
        }
        return file_;
    }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return drive_;
        }
        return info.isDir() ? folder_ : file_;
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) {
            return msg::kFileTypeFolder;
        }
        const QString suffix = info.suffix();
        if (suffix.compare("cvx", Qt::CaseInsensitive) == 0) {
            return msg::kFileTypeConfiguration;
        }
        if (suffix.isEmpty()) {
            return msg::kFileTypeFile;
        }
        return QString::fromStdString(FillMessage(msg::kFileTypeFormat, suffix.toStdString()));
    }

  private:
    static QIcon Standard(QStyle::StandardPixmap which) {
        return QApplication::style()->standardIcon(which);
    }
    QIcon folder_;
    QIcon file_;
    QIcon drive_;
    QIcon computer_;
};

ConfigurationFileDialog::ConfigurationFileDialog(QWidget* window) : window_(window) {
    // While the window waits for its user, so that making a dialog decodes no pictures.
    ReadStandardIconsAhead(window_, kReadIconsAfterMs);
}

ConfigurationFileDialog::~ConfigurationFileDialog() = default;

void ConfigurationFileDialog::Make(const QString& folder) {
    icons_ = std::make_unique<PlainFileIcons>();
    dialog_ = std::make_unique<QFileDialog>(window_, QString(), folder);
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setIconProvider(icons_.get());
    dialog_->setDefaultSuffix("cvx");
    dialog_->setNameFilters({msg::kConfigurationFilter, msg::kAllFilesFilter});
    // Every row has the height of the first: the list is not measured row by row, which took
    // most of the time its first drawing kept the GUI thread busy.
    if (auto* details = dialog_->findChild<QTreeView*>("treeView")) {
        details->setUniformRowHeights(true);
    }
}

std::optional<std::string> ConfigurationFileDialog::Ask(const FileDialogRequest& request) {
    const QString folder = QFile::decodeName(request.folder.c_str());
    // Made for each request, in the folder it is to show, so it never lists the working folder
    // for nothing; a dialog kept hidden between requests held on to the keyboard of a window
    // with no window manager.
    Make(folder);
    const struct Done {
        std::unique_ptr<QFileDialog>& dialog;
        ~Done() { dialog.reset(); }
    } done{dialog_};
    QFileDialog& dialog = *dialog_;
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setAcceptMode(request.forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.selectNameFilter(msg::kConfigurationFilter);
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    // The name field offers this request's name, never the one chosen the time before.
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        name->clear();
    }
    if (!request.name.empty()) {
        dialog.selectFile(QFile::decodeName(request.name.c_str()));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

}  // namespace tessera::gui
