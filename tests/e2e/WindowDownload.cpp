// The real editor window, offscreen, pressing Download by itself as a user would: COM1 at the
// speed given, the file given loaded first. Each status text goes to stderr as the window shows it,
// so a test can follow the transaction and signal the process at a chosen moment; or, given a
// status text, end the desktop session there as a session manager does at logout.

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "ModalAnswers.h"
#include "app/ConnectDialog.h"
#include "app/EditorWindowDialog.h"
#include "app/logic/SerialPortLine.h"
#include "app/logic/ControlIds.h"

namespace tessera::e2e {
namespace {

// What a session manager does at logout: asks the application to commit its data, then to quit.
void EndTheSession() {
    auto* manager = qApp->findChild<QSessionManager*>();
    if (manager == nullptr) {
        std::fputs("window-download: no session manager\n", stderr);
        std::exit(3);
    }
    Q_EMIT qApp->commitDataRequest(*manager);
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
}

// The window as the program shows it, telling stderr each status text before it is shown.
class TellingWindow : public gui::EditorWindowDialog {
  public:
    explicit TellingWindow(std::string quitAt)
        : EditorWindowDialog(SerialPortLines()), quitAt_(std::move(quitAt)) {}
    void SetItemText(int id, const std::string& text) override {
        if (id == ctl::kStatusLine) {
            std::fprintf(stderr, "%s%s", text.c_str(),
                         !text.empty() && text.back() == '\n' ? "" : "\n");
            std::fflush(stderr);
            if (!quitAt_.empty() && text == quitAt_) {
                QTimer::singleShot(0, qApp, [] { EndTheSession(); });
            }
        }
        EditorWindowDialog::SetItemText(id, text);
    }

  private:
    std::string quitAt_;
};

}  // namespace
}  // namespace tessera::e2e

// Arguments: the baud rate, the file to load first, and optionally the status text at which the
// session ends.
int main(int argc, char** argv) {
    using namespace tessera;
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fputs("usage: window-download BAUD FILE [SESSION-END-STATUS]\n", stderr);
        return 2;
    }
    const QString baud = argv[1];
    const bool quitting = argc == 4;
    e2e::TellingWindow window(quitting ? argv[3] : "");
    window.OpenAtStart(argv[2]);
    window.show();
    test::ModalAnswers answers;
    answers
        .Then<gui::ConnectDialog>([&baud](gui::ConnectDialog* dialog) {
            dialog->findChild<QComboBox*>("portList")->setCurrentIndex(0);
            dialog->findChild<QRadioButton*>("baud" + baud)->click();
            dialog->findChild<QPushButton*>("okButton")->click();
        })
        .Then<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    QTimer::singleShot(0, &window, [&window] {
        qobject_cast<QPushButton*>(window.Control(ctl::kDownload))->click();
        // Behind whatever the command left queued, as a user's Exit would come.
        QTimer::singleShot(0, &window, [&window] { window.done(0); });
    });
    window.exec();
    return quitting || answers.AllAnswered() ? 0 : 1;
}
