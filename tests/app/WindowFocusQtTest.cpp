// The real window on a virtual display with a window manager: after every message box and modal
// dialog the editor is the active window again, with the keyboard focus where it was, however
// the window manager hands on the activation when a box and the progress display close together.
// Also the keyboard's ways into the window's menu and the connect dialog's focus frame.

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "ModalAnswers.h"
#include "PrivateXdgFolders.h"
#include "SimulatorProcess.h"
#include "TestFiles.h"
#include "app/ConnectDialog.h"
#include "app/EditorWindowDialog.h"
#include "app/TransferProgressDialog.h"
#include "app/logic/SerialPortLine.h"
#include "common/Messages.h"

namespace tessera::test {
namespace {

// How the flow of a row goes, from the command's button to its last message.
enum Flow : int { DownloadNoDevice, DownloadThrough, DownloadCancelled, LoadRefused, Load };

std::function<void(QMessageBox*)> PressReturn(QString& text) {
    return [&text](QMessageBox* box) {
        text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    };
}

std::function<void(gui::ConnectDialog*)> Connect57600() {
    return [](gui::ConnectDialog* dialog) {
        dialog->findChild<QRadioButton*>("baud57600")->click();
        QTest::keyClick(dialog, Qt::Key_Return);
    };
}

std::function<void(QFileDialog*)> Choose(const std::string& path) {
    return [path](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        QTest::keyClick(dialog, Qt::Key_Return);
    };
}

// The window the X server's window manager says is active, or 0 without one.
WId ActiveWindowOfTheManager() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    if (!xprop.waitForFinished(5000)) {
        return 0;
    }
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    const qsizetype hash = out.indexOf('#');
    return hash < 0 ? 0 : out.mid(hash + 1).trimmed().split(',').first().toULongLong(nullptr, 16);
}

}  // namespace

class WindowFocusQtTest : public QObject {
    Q_OBJECT

    PrivateXdgFolders xdg_;
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<gui::EditorWindowDialog> window_;

    QString PortsFolder() const { return xdg_.ConfigHome() + "/tessera/ports"; }
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(window_->Control(id)); }
    bool UnderWindowManager() const { return QGuiApplication::platformName() == "xcb"; }

    // Where the user left the focus, then the command as the keyboard starts it.
    void Press(int id, ModalAnswers& answers) {
        QPushButton* button = Button(id);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY2(answers.Failures().isEmpty(), qPrintable(answers.Failures().join(", ")));
        QVERIFY(answers.AllAnswered());
    }

  private slots:
    void initTestCase() {
        QVERIFY(xdg_.Take());
        QVERIFY(QDir().mkpath(PortsFolder()));
    }

    void init() {
        dir_ = std::make_unique<TempDir>();
        window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() {
        window_.reset();
        std::filesystem::remove(PortsFolder().toStdString() + "/COM1");
    }

    void theEditorIsActiveAgainWithItsFocusAfterEveryMessage_data() {
        QTest::addColumn<int>("flow_");
        QTest::addColumn<int>("times");
        QTest::newRow("download, no device behind the port") << int(Flow::DownloadNoDevice) << 8;
        QTest::newRow("download that goes through") << int(Flow::DownloadThrough) << 2;
        QTest::newRow("download cancelled") << int(Flow::DownloadCancelled) << 2;
        QTest::newRow("load of a file that is refused") << int(Flow::LoadRefused) << 4;
        QTest::newRow("load") << int(Flow::Load) << 4;
    }

    void theEditorIsActiveAgainWithItsFocusAfterEveryMessage() {
        QFETCH(int, flow_);
        const Flow flow = static_cast<Flow>(flow_);
        QFETCH(int, times);
        std::unique_ptr<Simulator> sim;
        if (flow == Flow::DownloadNoDevice) {
            std::filesystem::create_symlink(dir_->PathOf("no-such-adapter"),
                                            PortsFolder().toStdString() + "/COM1");
        } else if (flow == Flow::DownloadThrough || flow == Flow::DownloadCancelled) {
            sim = std::make_unique<Simulator>(PortsFolder(), QStringList{"--model", "0"});
            QVERIFY(sim->Ready());
        }
        const bool download = flow == Flow::DownloadNoDevice || flow == Flow::DownloadThrough ||
                              flow == Flow::DownloadCancelled;
        const int command = download ? ctl::kDownload : ctl::kLoad;
        for (int time = 1; time <= times; ++time) {
            QString said;
            ModalAnswers answers;
            if (download) {
                answers.Then<gui::ConnectDialog>(Connect57600());
            }
            if (flow == Flow::DownloadCancelled) {
                answers.Then<gui::TransferProgressDialog>([](gui::TransferProgressDialog* shown) {
                    auto* blocks = shown->findChild<QProgressBar*>("blocks");
                    QVERIFY(QTest::qWaitFor([blocks] { return blocks->value() >= 1; }, 30000));
                    shown->findChild<QPushButton*>("cancelButton")->click();
                });
            }
            if (flow == Flow::LoadRefused) {
                answers.Then<QFileDialog>(Choose(dir_->Write("short.cvx", {1, 2, 3})));
            } else if (flow == Flow::Load) {
                answers.Then<QFileDialog>(Choose(dir_->Write("in.cvx", ConfigFileBytes({}))));
            }
            if (flow != Flow::Load) {
                answers.Then<QMessageBox>(PressReturn(said));
            }
            Press(command, answers);

            const QString row = QString("%1, time %2: %3")
                                    .arg(QTest::currentDataTag())
                                    .arg(time)
                                    .arg(said.section('\n', 0, 0));
            // Read once the window system has settled, never at once.
            const bool active = QTest::qWaitFor(
                [this, command] {
                    return window_->isActiveWindow() &&
                           QApplication::focusWidget() == Button(command) &&
                           (!UnderWindowManager() ||
                            ActiveWindowOfTheManager() == window_->winId());
                },
                5000);
            QVERIFY2(active,
                     qPrintable(row + " (the active window is " +
                                QString::number(ActiveWindowOfTheManager(), 16) + ", the editor " +
                                QString::number(window_->winId(), 16) + ")"));
            QVERIFY2(window_->testAttribute(Qt::WA_KeyboardFocusChange), qPrintable(row));
        }
    }

    // The Menu key's way (the X keyboard's own context menu request) is Qt's; Shift+F10 is ours.
    void shiftF10OpensTheWindowMenuWhoseEntriesHaveMnemonics() {
        auto* lineLog = window_->findChild<QAction*>("lineLogAction");
        QVERIFY(lineLog != nullptr);
        const bool before = lineLog->isChecked();
        Button(ctl::kDownload)->setFocus(Qt::TabFocusReason);

        // The menu runs a loop of its own: it is answered from a timer, once it is up.
        QMenu* shown = nullptr;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&shown, &poll] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible()) {
                return;
            }
            poll.stop();
            shown = menu;
            // The entry's mnemonic turns the line log over and closes the menu.
            QTest::keyClick(menu, Qt::Key_K);
        });
        poll.start(20);
        // Through the window system's way in, where shortcuts are matched.
        QTest::keyClick(window_->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(QTest::qWaitFor([&shown] { return shown != nullptr; }, 5000));
        QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
        QCOMPARE(lineLog->isChecked(), !before);
        QCOMPARE(lineLog->text(), msg::kKeepLineLogAction);
        QVERIFY(QString(msg::kKeepLineLogAction).contains('&'));
        QVERIFY(QString(msg::kAboutMenuItem).contains('&'));
        // Back where it was, as after any menu.
        QVERIFY(QTest::qWaitFor([this] { return window_->isActiveWindow(); }, 5000));
        QCOMPARE(QApplication::focusWidget(), Button(ctl::kDownload));
        lineLog->trigger();  // as it was, for the tests after this one
    }

    void theConnectDialogOpensWithTheFocusFrameOnThePortList() {
        QImage opened, afterTab;
        bool listHasFocus = false;
        ModalAnswers answers;
        answers.Then<gui::ConnectDialog>([&](gui::ConnectDialog* dialog) {
            auto* list = dialog->findChild<QComboBox*>("portList");
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            listHasFocus = list->hasFocus();
            opened = list->grab().toImage();
            // Round the dialog by keyboard back to the list: the frame a user sees after Tab.
            QWidget* at = list;
            do {
                QTest::keyClick(at, Qt::Key_Tab);
                at = QApplication::focusWidget();
            } while (at != list && at != nullptr);
            afterTab = list->grab().toImage();
            QTest::keyClick(list, Qt::Key_Escape);
        });
        QTest::mouseClick(Button(ctl::kDownload), Qt::LeftButton);
        QVERIFY(answers.AllAnswered());
        QVERIFY(listHasFocus);
        QVERIFY(!opened.isNull());
        QVERIFY2(opened == afterTab, "the list is drawn without its focus frame when it opens");
    }
};

}  // namespace tessera::test

QTEST_MAIN(tessera::test::WindowFocusQtTest)
#include "WindowFocusQtTest.moc"
