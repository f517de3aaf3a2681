/*
 * Declares the About box, a QDialog whose generated form lives in ui_, freed by the destructor
 * defined in the .cpp.
 */
#pragma once
// Dialog 100: the About box.

#include <QDialog>
#include <memory>

namespace Ui {
class AboutDialog;
}

namespace tessera::gui {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

  private:
    std::unique_ptr<Ui::AboutDialog> ui_;
};

}  // namespace tessera::gui
