/*
 * Builds the About box: loads the generated form, then fills in the caption, icon, product and
 * models lines and this front-end's edition line, and locks the dialog to its layout's size.
 */
#include "app/AboutDialog.h"

#include <QIcon>

#include "app/Resources.h"
#include "common/Messages.h"
#include "ui_AboutDialog.h"

namespace tessera::gui {
namespace {

// Which build of tessera this is: each front-end names its own.
constexpr const char* kEdition = "tessera for Linux, Qt 6 edition";

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui_(new Ui::AboutDialog) {
    // Runs before the icon is read from kIconResource below.
    InitResources();
    ui_->setupUi(this);
    setWindowTitle(msg::kAboutCaption);
    ui_->icon->setPixmap(QIcon(kIconResource).pixmap(48, 48));
    ui_->productLine->setText(msg::kAboutLine1);
    ui_->modelsLine->setText(msg::kAboutLine2);
    ui_->editionLine->setText(kEdition);
    // The dialog takes its layout's size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

AboutDialog::~AboutDialog() = default;

}  // namespace tessera::gui
