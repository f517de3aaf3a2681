/*
 * Modal QMessageBox helpers titled with the application's name; the save question turns the button
 * pressed into a SaveChangesAnswer.
 */
#include "app/MessageBoxes.h"

#include <QMessageBox>

#include "common/Messages.h"

namespace tessera::gui {

void ShowMessageBox(QWidget* parent, const std::string& text, MessageIcon icon) {
    // Only Stop shows the critical sign; every other icon value shows none.
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    msg::kAppName, QString::fromStdString(text), QMessageBox::Ok, parent);
    box.exec();
}

SaveChangesAnswer AskSaveChangesBox(QWidget* parent, const std::string& question) {
    QMessageBox box(QMessageBox::Warning, msg::kAppName, QString::fromStdString(question),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChangesAnswer::Save;
        case QMessageBox::Discard:
            return SaveChangesAnswer::Discard;
        // Escape, closing the box and any other result all count as Cancel, so nothing is lost
        // unless Save or Discard was pressed.
        default:
            return SaveChangesAnswer::Cancel;
    }
}

}  // namespace tessera::gui
