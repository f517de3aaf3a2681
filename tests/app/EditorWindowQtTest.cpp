// The real editor window, offscreen: real buttons, real file dialogs and message boxes, real
// labels.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <memory>

#include "ModalAnswers.h"
#include "TestFiles.h"
#include "app/AboutDialog.h"
#include "app/EditorWindowDialog.h"
#include "common/Messages.h"
#include "image/OutputSummary.h"

namespace tessera::test {
namespace {

struct SeenMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Takes the message box's title, text and icon, then presses `button`.
std::function<void(QMessageBox*)> Note(SeenMessage& seen,
                                       QMessageBox::StandardButton button = QMessageBox::Ok) {
    return [&seen, button](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->icon()};
        box->button(button)->click();
    };
}

std::function<void(QFileDialog*)> Choose(const std::string& path) {
    return [path](QFileDialog* dialog) {
        // Typed into the name field, as a user would.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setText(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it; it is public on QDialog
    };
}

std::function<void(QFileDialog*)> CancelDialog() {
    return [](QFileDialog* dialog) { dialog->reject(); };
}

}  // namespace

class EditorWindowQtTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gui::EditorWindowDialog> window_;
    std::unique_ptr<TempDir> dir_;

    QWidget* Control(int id) { return window_->Control(id); }
    QString Text(int id) { return qobject_cast<QLabel*>(Control(id))->text(); }
    void Click(int id) {
        QTest::mouseClick(qobject_cast<QPushButton*>(Control(id)), Qt::LeftButton);
    }

    // Clicks the button and answers the dialogs it opens; the click returns when the command ends.
    void ClickAnswering(int id, ModalAnswers& answers) {
        Click(id);
        QVERIFY2(answers.Failures().isEmpty(), qPrintable(answers.Failures().join(", ")));
        QVERIFY(answers.AllAnswered());
    }

    void LoadFile(const std::string& path) {
        ModalAnswers answers;
        answers.Then<QFileDialog>(Choose(path));
        ClickAnswering(ctl::kLoad, answers);
    }

    struct Shown {
        QString status, imported, local;
        std::map<int, bool> enabled;
        bool operator==(const Shown&) const = default;
    };
    Shown WhatIsShown() {
        Shown shown{
            Text(ctl::kStatusLine), Text(ctl::kImportedSummary), Text(ctl::kLocalSummary), {}};
        for (const int id : {ctl::kLoad, ctl::kSave, ctl::kDownload, ctl::kUpload, ctl::kImport,
                             ctl::kExit, ctl::kImportExecute}) {
            shown.enabled[id] = Control(id)->isEnabled();
        }
        for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
            shown.enabled[ctl::kCopyCheckBox[k]] = Control(ctl::kCopyCheckBox[k])->isEnabled();
            shown.enabled[ctl::kDestinationField[k]] =
                Control(ctl::kDestinationField[k])->isEnabled();
        }
        return shown;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<TempDir>();
        window_ = std::make_unique<gui::EditorWindowDialog>(EditorCommands{});
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void startsWithAnEmptyConfiguration() {
        QCOMPARE(window_->windowTitle(), "Corvane Configuration Editor V1.1");
        QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is empty.");
        QCOMPARE(Text(ctl::kImportedSummary), "Imported Output Info: N/A");
        QCOMPARE(Text(ctl::kLocalSummary), "Current Local Output Info: N/A");
        for (const int id : {ctl::kLoad, ctl::kDownload, ctl::kExit}) {
            QVERIFY2(Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        for (const int id : {ctl::kSave, ctl::kUpload, ctl::kImport, ctl::kImportExecute}) {
            QVERIFY2(!Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
            auto* box = qobject_cast<QCheckBox*>(Control(ctl::kCopyCheckBox[k]));
            auto* field = qobject_cast<QLineEdit*>(Control(ctl::kDestinationField[k]));
            QVERIFY(box && field);
            QCOMPARE(box->text(), QString("Copy Imported Out %1 to Current Local Out").arg(k));
            QVERIFY(!box->isEnabled() && !box->isChecked());
            QVERIFY(!field->isEnabled());
            QCOMPARE(field->text(), "0");
            QCOMPARE(field->maxLength(), 1);
        }
        const std::pair<int, const char*> labels[] = {
            {ctl::kLoad, "Load Configuration From File"},
            {ctl::kSave, "Save Configuration To File"},
            {ctl::kDownload, "Download Configuration From Video Processor"},
            {ctl::kUpload, "Upload and Save Configuration to Video Processor"},
            {ctl::kImport, "Import Output Configuration From File"},
            {ctl::kExit, "Exit"},
            {ctl::kImportExecute, "Import Execute"},
        };
        for (const auto& [id, label] : labels) {
            auto* button = qobject_cast<QPushButton*>(Control(id));
            QVERIFY(button);
            QCOMPARE(button->text(), label);
        }
        auto* banner = window_->findChild<QLabel*>("banner");
        QVERIFY(banner && !banner->pixmap().isNull());
        QVERIFY(!window_->windowIcon().isNull());
    }

    void theWidestSummariesFitWithoutResizingTheWindow() {
        window_->layout()->activate();
        const QSize before = window_->size();
        CompactImage widest;
        widest.fill(0xFF);  // every output 2047 x 2047 at 655.35 Hz
        window_->logic().ShowImportedSummary(widest);
        window_->logic().compactImage = widest;
        window_->logic().RefreshLocalSummary();
        QVERIFY(Text(ctl::kLocalSummary).contains("7 - 2047 x 2047 655.35\t"));
        window_->layout()->activate();
        QCOMPARE(window_->size(), before);
        for (const int id : {ctl::kLocalSummary, ctl::kImportedSummary}) {
            auto* label = qobject_cast<QLabel*>(Control(id));
            QVERIFY(label->sizeHint().width() <= label->width());
            QVERIFY(label->sizeHint().height() <= label->height());
        }
    }

    void destinationFieldsTakeOneDigitOnly() {
        auto* field = qobject_cast<QLineEdit*>(Control(ctl::kDestinationField[3]));
        window_->EnableControl(ctl::kDestinationField[3], true);
        field->clear();
        QTest::keyClicks(field, "x-7 35");
        QCOMPARE(field->text(), "7");
        field->clear();
        QTest::keyClicks(field, "a");
        QCOMPARE(field->text(), "");
    }

    void loadsAndSavesBothLayoutsByteForByte() {
        for (const Layout layout : {Layout::Compact, Layout::Extended}) {
            const bool extended = layout == Layout::Extended;
            const auto bytes = ConfigFileBytes({layout, ImageSize(layout), true, extended, 3});
            const std::string in = dir_->Write(extended ? "x.cvx" : "c.cvx", bytes);
            LoadFile(in);
            QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is loaded into memory.");
            QCOMPARE(Text(ctl::kLocalSummary),
                     QString::fromStdString(
                         BuildOutputSummary(window_->logic().compactImage, SummaryKind::Local)));
            QVERIFY(Text(ctl::kLocalSummary).contains("0 - 1920 x 1080 60.00\t"));
            QCOMPARE(Text(ctl::kImportedSummary), "Imported Output Info: N/A");
            for (const int id : {ctl::kSave, ctl::kUpload, ctl::kImport}) {
                QVERIFY(Control(id)->isEnabled());
            }
            QVERIFY(!Control(ctl::kImportExecute)->isEnabled());

            const std::string out = dir_->PathOf(extended ? "x-saved.cvx" : "c-saved.cvx");
            ModalAnswers answers;
            answers.Then<QFileDialog>(Choose(out));
            ClickAnswering(ctl::kSave, answers);
            QCOMPARE(ReadBytes(out), bytes);
        }
    }

    void saveAddsTheCvxSuffixAndAsksBeforeReplacing() {
        LoadFile(dir_->Write("in.cvx", ConfigFileBytes({})));
        {
            ModalAnswers answers;
            answers.Then<QFileDialog>([this](QFileDialog* dialog) {
                QCOMPARE(dialog->defaultSuffix(), "cvx");
                QVERIFY(dialog->nameFilters().constFirst().contains("*.cvx"));
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                Choose(dir_->PathOf("named"))(dialog);
            });
            ClickAnswering(ctl::kSave, answers);
            QCOMPARE(ReadBytes(dir_->PathOf("named.cvx")).size(), kCompactSize);
        }
        const std::vector<std::uint8_t> old(20000, 0xEE);
        const std::string existing = dir_->Write("existing.cvx", old);
        {
            SeenMessage prompt;
            ModalAnswers answers;
            answers.Then<QFileDialog>(Choose(existing))
                .Then<QMessageBox>(Note(prompt, QMessageBox::No))
                .Then<QFileDialog>(CancelDialog());
            ClickAnswering(ctl::kSave, answers);
            QVERIFY(prompt.text.contains("existing.cvx"));
            QCOMPARE(ReadBytes(existing), old);
        }
        {
            SeenMessage prompt;
            ModalAnswers answers;
            answers.Then<QFileDialog>(Choose(existing))
                .Then<QMessageBox>(Note(prompt, QMessageBox::Yes));
            ClickAnswering(ctl::kSave, answers);
            QCOMPARE(ReadBytes(existing), ConfigFileBytes({}));
        }
    }

    void refusedFilesChangeNothing() {
        LoadFile(dir_->Write("good.cvx", ConfigFileBytes({Layout::Extended, kExtendedSize})));
        const Shown before = WhatIsShown();
        const auto compact = window_->logic().compactImage;

        // A socket is there for the dialog, but it is no file to read.
        const std::string socketPath = dir_->PathOf("socket.cvx");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

        const std::pair<std::string, QString> cases[] = {
            {dir_->Write("short.cvx", std::vector<std::uint8_t>(10375, 0)),
             "Configuration file is invalid!"},
            {dir_->Write("bad.cvx", ConfigFileBytes({Layout::Compact, kCompactSize, false})),
             "Configuration checksum incorrect, possibly corrupted!"},
            {socketPath,
             QString::fromStdString("Cannot read the configuration file\n" + socketPath +
                                    "\n\nNot a regular file.\nThe "
                                    "configuration in memory was not changed.")},
        };
        for (const auto& [path, expected] : cases) {
            SeenMessage seen;
            ModalAnswers answers;
            answers.Then<QFileDialog>(Choose(path)).Then<QMessageBox>(Note(seen));
            ClickAnswering(ctl::kLoad, answers);
            QCOMPARE(seen.title, "tessera");
            QCOMPARE(seen.icon, QMessageBox::Critical);
            QCOMPARE(seen.text, expected);
            QVERIFY(WhatIsShown() == before);
            QVERIFY(window_->logic().compactImage == compact);
        }
        ::close(fd);
    }

    void aSaveThatFailsNamesTheFileAndTheReason() {
        LoadFile(dir_->Write("in.cvx", ConfigFileBytes({})));
        const Shown before = WhatIsShown();
        // Nobody, root included, can create files in /proc.
        SeenMessage seen;
        ModalAnswers answers;
        answers.Then<QFileDialog>(Choose("/proc/tessera-test.cvx")).Then<QMessageBox>(Note(seen));
        ClickAnswering(ctl::kSave, answers);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QVERIFY2(seen.text.startsWith("Cannot save the configuration to\n/proc/tessera-test.cvx\n"),
                 qPrintable(seen.text));
        QVERIFY(WhatIsShown() == before);
    }

    void enterNeverEndsTheProgram() {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        auto* field = qobject_cast<QLineEdit*>(Control(ctl::kDestinationField[0]));
        window_->EnableControl(ctl::kDestinationField[0], true);
        window_->EnableControl(ctl::kCopyCheckBox[0], true);
        // Enter must not press a button either: any dialog it opens is noted and closed.
        QStringList opened;
        ModalAnswers watch;
        watch.Then<QDialog>([&opened](QDialog* dialog) {
            opened << dialog->windowTitle();
            dialog->reject();
        });
        // Focus passes the Exit button first: it must not stay the button that Enter presses.
        for (QWidget* target : {Control(ctl::kExit), static_cast<QWidget*>(field),
                                Control(ctl::kExit), Control(ctl::kCopyCheckBox[0])}) {
            target->setFocus();
            QTRY_VERIFY(target->hasFocus());
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter);
            QVERIFY(window_->isVisible());
        }
        QCOMPARE(opened, QStringList{});
        window_->accept();
        QVERIFY(window_->isVisible());
        QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is empty.");
    }

    void exitEscapeAndClosingEndTheWindow() {
        Click(ctl::kExit);
        QVERIFY(!window_->isVisible());
        QCOMPARE(window_->result(), int(QDialog::Rejected));

        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());

        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(window_->close());
        QVERIFY(!window_->isVisible());
    }

    void aboutBoxFromTheShortcutAndTheContextMenu() {
        const auto checkAbout = [](QDialog* about) {
            QCOMPARE(about->windowTitle(), "About tessera");
            QStringList texts;
            for (QLabel* label : about->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    texts << label->text();
                }
            }
            QCOMPARE(texts,
                     (QStringList{"Corvane Configuration Editor Version 1.1",
                                  "Supports Alder,Birch,Damson and Cedar", msg::kAboutLine3}));
            auto* ok = about->findChild<QPushButton*>("okButton");
            QVERIFY(ok && ok->isDefault());
            ok->click();
        };
        {
            bool shown = false;
            ModalAnswers answers;
            answers.Then<gui::AboutDialog>([&](gui::AboutDialog* about) {
                checkAbout(about);
                shown = true;
            });
            QTest::keyClick(window_.get(), Qt::Key_F1);
            QVERIFY(answers.Failures().isEmpty());
            QVERIFY(shown);
        }
        {
            QStringList menuTexts;
            bool shown = false;
            ModalAnswers answers;
            answers
                .Add([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                     [&](QWidget* popup) {
                         auto* menu = static_cast<QMenu*>(popup);
                         for (QAction* action : menu->actions()) {
                             menuTexts << action->text();
                         }
                         menu->setActiveAction(menu->actions().constLast());
                         QTest::keyClick(menu, Qt::Key_Return);
                     })
                .Then<gui::AboutDialog>([&](gui::AboutDialog* about) {
                    checkAbout(about);
                    shown = true;
                });
            QWidget* status = Control(ctl::kStatusLine);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    status->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(status, &event);
            QTRY_VERIFY_WITH_TIMEOUT(answers.AllAnswered(), 30000);
            QVERIFY(answers.Failures().isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(shown, 30000);
            QCOMPARE(menuTexts, QStringList{"&About tessera..."});
        }
        QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is empty.");
        QVERIFY(window_->isVisible());
    }

    void commandsThisBuildLacksSayThatTheyAreMissing() {
        SeenMessage seen;
        ModalAnswers answers;
        answers.Then<QMessageBox>(Note(seen));
        ClickAnswering(ctl::kDownload, answers);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.text,
                 "Download Configuration From Video Processor is not available in "
                 "this build of tessera.");
        QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is empty.");
    }
};

}  // namespace tessera::test

QTEST_MAIN(tessera::test::EditorWindowQtTest)
#include "EditorWindowQtTest.moc"
