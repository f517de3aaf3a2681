#include "app/FileDialogs.h"

#include <QFile>
#include <QFileDialog>

#include "common/Messages.h"

namespace tessera::gui {

std::optional<std::string> AskConfigurationFileName(QWidget* parent, bool forSaving,
                                                    const std::string& title) {
    QFileDialog dialog(parent, QString::fromStdString(title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("cvx");
    dialog.setNameFilters({msg::kConfigurationFilter, msg::kAllFilesFilter});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

}  // namespace tessera::gui
