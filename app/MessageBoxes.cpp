#include "app/MessageBoxes.h"

#include <QMessageBox>

#include "common/Messages.h"

namespace tessera::gui {

void ShowMessageBox(QWidget* parent, const std::string& text, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    msg::kAppName, QString::fromStdString(text), QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace tessera::gui
