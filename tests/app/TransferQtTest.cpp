// Download and Upload from the real window, offscreen, against tessera-sim on a pseudo-terminal:
// the real connect dialog, the worker thread, the progress display and the message boxes.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "ModalAnswers.h"
#include "SimulatorProcess.h"
#include "TestFiles.h"
#include "app/ConnectDialog.h"
#include "app/EditorWindowDialog.h"
#include "app/TransferProgressDialog.h"
#include "app/logic/SerialPortLine.h"
#include "common/Messages.h"
#include "image/Checksum.h"
#include "transfer/UploadPreparation.h"

namespace tessera::test {
namespace {

// Each field starts as "never seen": an empty text, NoIcon and -1 blocks. The progress fields stay
// that way unless the box's parent widget was the progress dialog, so a test can tell a box raised
// over the display from one raised over the window.
struct SeenMessage {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The progress display beneath the box: its status text and blocks.
    QString progressStatus;
    QString steps;
    int blocksDone = -1;
    int blocksTotal = -1;
    // Read from the "keepConnected" label's enabled state. Every finished transfer in these tests
    // expects it true, so the hint still reads as plain text beneath the closing message.
    bool hintEnabled = false;  // "Keep the processor on and connected..."
};

// Answers one QMessageBox. It copies the text and icon, and if the box sits on a
// TransferProgressDialog it also reads that dialog's children by object name at that moment. Those
// names must match the dialog's or findChild finds nothing. The lambda holds `seen` by reference,
// so the SeenMessage must outlive the click that raises the box.
std::function<void(QMessageBox*)> Note(SeenMessage& seen) {
    return [&seen](QMessageBox* box) {
        seen.text = box->text();
        seen.icon = box->icon();
        if (auto* progress = qobject_cast<gui::TransferProgressDialog*>(box->parentWidget())) {
            seen.progressStatus = progress->findChild<QLabel*>("statusText")->text();
            seen.steps = progress->findChild<QLabel*>("steps")->text();
            const auto* blocks = progress->findChild<QProgressBar*>("blocks");
            seen.blocksDone = blocks->value();
            seen.blocksTotal = blocks->maximum();
            seen.hintEnabled = progress->findChild<QLabel*>("keepConnected")->isEnabled();
        }
        // Pressing OK ends the box's modal loop, so the code that raised it goes on; without it
        // the click that started the transfer would not return.
        box->button(QMessageBox::Ok)->click();
    };
}

// Picks the port entry and the speed (and the backup before an upload) as a user would, then
// presses OK.
std::function<void(gui::ConnectDialog*)> Connect(int portIndex, const char* baud,
                                                 bool backup = false) {
    // Captured by value, because the answer runs later, inside ClickAnswering, after Connect has
    // returned. The speed becomes an object name, e.g. "57600" gives "baud57600". Index 0 is the
    // first port entry, "COM 1". With `backup` the checkbox is clicked once, toggling it from the
    // state the dialog opens in.
    return [portIndex, baud, backup](gui::ConnectDialog* dialog) {
        dialog->findChild<QComboBox*>("portList")->setCurrentIndex(portIndex);
        dialog->findChild<QRadioButton*>(QString("baud") + baud)->click();
        if (backup) {
            dialog->findChild<QCheckBox*>("backupCheck")->click();
        }
        dialog->findChild<QPushButton*>("okButton")->click();
    };
}

// A transaction's steps, every one ticked; indented beneath its phase in a two-phase transfer.
QString StepsDone(const QString& indent = "") {
    // Builds four ticked lines joined by '\n' with no trailing line feed, e.g. with indent "    "
    // the first is "    ✓ Connect to the processor". The result compares equal to a whole step
    // list, or to the tail of a two-phase one.
    QStringList lines;
    for (const char* step : {"Connect to the processor", "Set the line speed",
                             "Identify the processor", "Move the configuration block by block"}) {
        lines << indent + "\u2713 " + step;
    }
    return lines.join('\n');
}

// Puts the full path into the dialog's file name field and accepts. The path is copied into the
// lambda, since the dialog opens only after Choose has returned.
std::function<void(QFileDialog*)> Choose(const std::string& path) {
    return [path](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
    };
}

}  // namespace

// configHome_ lives for the whole run, so port aliases and line logs land in one folder. init and
// cleanup give every test slot a fresh window and a fresh temporary directory.
class TransferQtTest : public QObject {
    Q_OBJECT

    QTemporaryDir configHome_;
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<gui::EditorWindowDialog> window_;

    // The folder the COM aliases are read from; the simulator is given it too. It is created once,
    // in initTestCase.
    QString PortsFolder() const { return configHome_.filePath("tessera/ports"); }
    QWidget* Control(int id) { return window_->Control(id); }
    QString Text(int id) { return qobject_cast<QLabel*>(Control(id))->text(); }

    // The click raises the modal dialogs, and `answers` meets them in the order they were queued.
    // Any failure an answer noted fails the test, and so does an answer left unused, so an
    // unexpected or missing dialog shows up here.
    void ClickAnswering(int id, ModalAnswers& answers) {
        QTest::mouseClick(qobject_cast<QPushButton*>(Control(id)), Qt::LeftButton);
        QVERIFY2(answers.Failures().isEmpty(), qPrintable(answers.Failures().join(", ")));
        QVERIFY(answers.AllAnswered());
    }

    // Load opens a file dialog, answered with `path`; the status line must then read the loaded
    // message, so later comparisons start from a window with a file in it.
    void LoadFile(const std::string& path) {
        ModalAnswers answers;
        answers.Then<QFileDialog>(Choose(path));
        ClickAnswering(ctl::kLoad, answers);
        QCOMPARE(Text(ctl::kStatusLine), msg::kStatusLoaded);
    }

    // A snapshot of everything the window shows: three texts, enabled flags by control id, and
    // both images from the logic. The defaulted == compares every member, so one changed control
    // or byte fails it.
    struct Shown {
        QString status, imported, local;
        std::map<int, bool> enabled;
        CompactImage compact;
        ExtendedImage extended;
        bool operator==(const Shown&) const = default;
    };
    // Enabled flags are taken for the fixed commands plus every copy checkbox and destination
    // field. Being keyed by id in a std::map, their order of collection never affects equality.
    Shown WhatIsShown() {
        Shown shown{Text(ctl::kStatusLine),         Text(ctl::kImportedSummary),
                    Text(ctl::kLocalSummary),       {},
                    window_->logic().CompactData(), window_->logic().ExtendedData()};
        std::vector<int> ids = {ctl::kLoad,   ctl::kSave, ctl::kDownload,     ctl::kUpload,
                                ctl::kImport, ctl::kExit, ctl::kImportExecute};
        ids.insert(ids.end(), ctl::kCopyCheckBox.begin(), ctl::kCopyCheckBox.end());
        ids.insert(ids.end(), ctl::kDestinationField.begin(), ctl::kDestinationField.end());
        for (const int id : ids) {
            shown.enabled[id] = Control(id)->isEnabled();
        }
        return shown;
    }

    // Tries to close, escape and start another command while the transfer runs; all refused.
    std::function<void(gui::TransferProgressDialog*)> TryToInterrupt(bool& refused) {
        // Run while the progress dialog is modal: Escape, closing the dialog, closing the window,
        // Exit and Load. `refused` is set only if afterwards the dialog and window are both
        // visible and the dialog is still the active modal widget. The bool is held by reference
        // and must outlive the ClickAnswering call.
        return [this, &refused](gui::TransferProgressDialog* progress) {
            QTest::keyClick(progress, Qt::Key_Escape);
            progress->close();
            window_->close();
            qobject_cast<QPushButton*>(Control(ctl::kExit))->click();
            qobject_cast<QPushButton*>(Control(ctl::kLoad))->click();
            refused = progress->isVisible() && window_->isVisible() &&
                      QApplication::activeModalWidget() == progress;
        };
    }

  private slots:
    // Runs once before every test slot; the environment it sets holds for the whole run.
    void initTestCase() {
        QVERIFY(configHome_.isValid());
        // The port mapping looks here, so the user's own aliases are never touched.
        qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
        qputenv("XDG_STATE_HOME", configHome_.filePath("state").toUtf8());  // the line logs
        qunsetenv("TESSERA_PORTS_DIR");  // it would take precedence over the folder above
        // The ports folder must exist before a test puts a COM alias in it or the simulator is
        // started with it.
        QVERIFY(QDir().mkpath(PortsFolder()));
    }

    // Each test gets a new TempDir and a window over real serial lines. It waits for exposure so
    // that mouse and key events reach a shown widget.
    void init() {
        dir_ = std::make_unique<TempDir>();
        window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // The window is destroyed after each test; dir_ is replaced by the next init.
    void cleanup() { window_.reset(); }

    // COM3 is aliased to a device path; the loop tries Download and then Upload, with Upload tried
    // once a file is loaded. Each time the dialog's initial choices are recorded, then changed and
    // cancelled, and the next opening must again show COM 1 at 28800.
    void theConnectDialogOpensAtCom1And28800AndCancelChangesNothing() {
        const std::filesystem::path alias = PortsFolder().toStdString() + "/COM3";
        std::filesystem::create_symlink("/dev/tessera-test-adapter", alias);
        for (const int button : {ctl::kDownload, ctl::kUpload}) {
            if (button == ctl::kUpload) {
                LoadFile(dir_->Write("in.cvx", ConfigFileBytes({})));
            }
            const Shown before = WhatIsShown();
            QStringList entries;
            QString opened, aliasLine, noneLine;
            ModalAnswers answers;
            answers.Then<gui::ConnectDialog>([&](gui::ConnectDialog* dialog) {
                auto* list = dialog->findChild<QComboBox*>("portList");
                auto* device = dialog->findChild<QLabel*>("portDevice");
                auto* baud = dialog->findChild<QRadioButton*>("baud28800")->group();
                QCOMPARE(dialog->windowTitle(), "Connect to Video Processor");
                QVERIFY(!list->isEditable());
                for (int i = 0; i < list->count(); ++i) {
                    entries << list->itemText(i);
                }
                // Taken before any change, e.g. "COM 1 28800", which is what the dialog must open
                // at on both passes.
                opened = list->currentText() + " " + baud->checkedButton()->text();
                QVERIFY(baud->exclusive());
                QCOMPARE(baud->buttons().size(), 4);
                // Choices made now must not be there the next time the dialog opens.
                dialog->findChild<QRadioButton*>("baud9600")->click();
                // Index 2 is "COM 3", the aliased entry; its device tooltip must name both the
                // target and the alias.
                list->setCurrentIndex(2);
                aliasLine = device->toolTip();
                // Index 15 is the last entry, "COM 16", with no alias, so its tooltip reports no
                // device.
                list->setCurrentIndex(15);
                noneLine = device->toolTip();
                QCOMPARE(list->itemText(2), "COM 3");
                // The device label is exactly two lines of its font high.
                QCOMPARE(device->height(), 2 * device->fontMetrics().lineSpacing());
                dialog->findChild<QPushButton*>("cancelButton")->click();
            });
            ClickAnswering(button, answers);
            QStringList expected;
            for (int n = 1; n <= 16; ++n) {
                expected << QString("COM %1").arg(n);
            }
            QCOMPARE(entries, expected);
            QCOMPARE(opened, "COM 1 28800");
            QVERIFY2(aliasLine.contains("/dev/tessera-test-adapter") && aliasLine.contains("COM3"),
                     qPrintable(aliasLine));
            // No machine here has sixteen serial ports.
            QVERIFY2(noneLine.startsWith("No device present for this port") &&
                         noneLine.contains("COM16"),
                     qPrintable(noneLine));
            // Cancel left every text, enabled flag and image byte as it was.
            QVERIFY(WhatIsShown() == before);
        }
        // Removed so that later tests see only the simulator's ports.
        std::filesystem::remove(alias);
    }

    // The layout is activated before each measurement so the geometry is settled. The label keeps
    // the raw text, trailing line feed included, yet neither its height nor the window's size may
    // change.
    void statusTextsWithALineFeedKeepTheStatusLineOnOneLine() {
        window_->layout()->activate();
        const QSize size = window_->size();
        const int height = Control(ctl::kStatusLine)->height();
        window_->SetStatus("Status: Damson SW Rev:122204 Serial:16\n");
        window_->layout()->activate();
        QCOMPARE(Text(ctl::kStatusLine), "Status: Damson SW Rev:122204 Serial:16\n");
        QCOMPARE(Control(ctl::kStatusLine)->height(), height);
        QCOMPARE(window_->size(), size);
    }

    // `model` is passed to the simulator; `name` is what the message and window title must then
    // show.
    void downloadsAndSavesWhatTheProcessorHolds_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("extended");
        QTest::newRow("Birch, compact image") << 1 << "Birch" << false;
        QTest::newRow("Damson, extended image") << 3 << "Damson" << true;
    }

    void downloadsAndSavesWhatTheProcessorHolds() {
        QFETCH(int, model);
        QFETCH(QString, name);
        QFETCH(bool, extended);
        // A file as Save writes it: the extended one carries the layout marker in byte 0.
        const Layout layout = extended ? Layout::Extended : Layout::Compact;
        // The same bytes are later compared with what Save writes, so a download followed by a
        // save must reproduce the held file exactly.
        const auto bytes = ConfigFileBytes({layout, ImageSize(layout), true, extended, 9});
        const std::string held = dir_->Write("held.cvx", bytes);
        Simulator sim(PortsFolder(),
                      {"--model", QString::number(model), "--image", QString::fromStdString(held)});
        QVERIFY(sim.Ready());
        const Shown before = WhatIsShown();

        bool refused = false;
        SeenMessage done;
        ModalAnswers answers;
        // Answered in order: the connect dialog at the first port and 57600, the attempts to
        // interrupt the running transfer, then the completion box.
        answers.Then<gui::ConnectDialog>(Connect(0, "57600"))
            .Then<gui::TransferProgressDialog>(TryToInterrupt(refused))
            .Then<QMessageBox>(Note(done));
        ClickAnswering(ctl::kDownload, answers);

        QVERIFY(refused);
        QCOMPARE(done.text, QString("Downloading configuration from %1 is complete.").arg(name));
        QCOMPARE(done.icon, QMessageBox::NoIcon);
        // Beneath the message the display has gone through: every step ticked, the status that
        // follows, the hint as plain text.
        QCOMPARE(done.progressStatus, msg::kStatusDownloadDone);
        // Over forty blocks shows a real count was drawn, and done equal to total shows the bar
        // reached its end before the box appeared.
        QVERIFY(done.blocksTotal > 40);
        QCOMPARE(done.blocksDone, done.blocksTotal);
        QCOMPARE(done.steps, StepsDone());
        QVERIFY(done.hintEnabled);
        QCOMPARE(window_->windowTitle(), "Corvane Configuration Editor V1.1 - " + name);
        // The progress dialog is gone once the box has been dismissed.
        QVERIFY(window_->findChild<gui::TransferProgressDialog*>() == nullptr);
        QCOMPARE(Text(ctl::kStatusLine), msg::kStatusLoaded);
        for (const int id : {ctl::kSave, ctl::kUpload, ctl::kImport}) {
            QVERIFY(Control(id)->isEnabled());
        }
        // A download replaces the window's image without changing the local or imported summaries.
        QCOMPARE(Text(ctl::kLocalSummary), before.local);
        QCOMPARE(Text(ctl::kImportedSummary), before.imported);

        const std::string saved = dir_->PathOf("saved.cvx");
        ModalAnswers save;
        save.Then<QFileDialog>(Choose(saved));
        ClickAnswering(ctl::kSave, save);
        QCOMPARE(ReadBytes(saved), bytes);
    }

    // Model 0 is the unit the message calls Alder; the simulator writes what it receives to
    // `stored`.
    void uploadsToAnAlderAndKeepsTheWindowsImage() {
        LoadFile(dir_->Write("in.cvx",
                             ConfigFileBytes({Layout::Compact, kCompactSize, true, false, 4})));
        const std::string stored = dir_->PathOf("stored.cvx");
        Simulator sim(PortsFolder(),
                      {"--model", "0", "--store-upload", QString::fromStdString(stored)});
        QVERIFY(sim.Ready());
        const Shown before = WhatIsShown();

        bool refused = false;
        SeenMessage done;
        ModalAnswers answers;
        answers.Then<gui::ConnectDialog>(Connect(0, "57600"))
            .Then<gui::TransferProgressDialog>(TryToInterrupt(refused))
            .Then<QMessageBox>(Note(done));
        ClickAnswering(ctl::kUpload, answers);

        QVERIFY(refused);
        QCOMPARE(done.text, "Uploading configuration to Alder is complete.\nUnit being shutdown");
        QCOMPARE(done.icon, QMessageBox::NoIcon);
        QCOMPARE(done.blocksDone, done.blocksTotal);
        QCOMPARE(done.steps, StepsDone());
        QCOMPARE(done.progressStatus, msg::kStatusUploadDone);
        QVERIFY(done.hintEnabled);
        // After the upload only the status line differs; the images in the snapshot must be
        // unchanged, so the window keeps its own image.
        Shown expected = before;
        expected.status = msg::kStatusUploadDone;
        QVERIFY(WhatIsShown() == expected);

        // The unit stored the image prepared for its model, never the window's own.
        sim.Stop();
        // The expected bytes are the window's compact image as it stood before, adjusted for Alder
        // with its checksum updated.
        CompactImage prepared = before.compact;
        AdjustCompactForModel(prepared, protocol::kModelAlder);
        UpdateChecksum(prepared, Layout::Compact);
        QCOMPARE(ReadBytes(stored), std::vector<std::uint8_t>(prepared.begin(), prepared.end()));
    }

    // The backup is a phase of its own in the display, and its message names the file it went to;
    // the upload follows as the second phase.
    void anUploadAfterABackupShowsBothPhasesAndNamesTheBackupsFile() {
        LoadFile(dir_->Write("in.cvx",
                             ConfigFileBytes({Layout::Extended, kExtendedSize, true, true, 6})));
        const auto held = ConfigFileBytes({Layout::Extended, kExtendedSize, true, true, 9});
        const std::string heldPath = dir_->Write("held.cvx", held);
        const std::string stored = dir_->PathOf("stored.cvx");
        const std::string backup = dir_->PathOf("before upload.cvx");
        Simulator sim(PortsFolder(), {"--model", "3", "--image", QString::fromStdString(heldPath),
                                      "--store-upload", QString::fromStdString(stored)});
        QVERIFY(sim.Ready());

        QString firstSteps, backupTitle;
        SeenMessage saved, done;
        ModalAnswers answers;
        // The backup checkbox adds the backup's own file dialog. Then come the progress dialog,
        // whose first step list is captured, and two boxes in order: the backup's and the
        // upload's.
        answers.Then<gui::ConnectDialog>(Connect(0, "57600", true))
            .Then<QFileDialog>([&backupTitle, &backup](QFileDialog* dialog) {
                backupTitle = dialog->windowTitle();
                // Choose is reused, to fill the name field and accept.
                Choose(backup)(dialog);
            })
            .Then<gui::TransferProgressDialog>(
                [&firstSteps](gui::TransferProgressDialog* progress) {
                    firstSteps = progress->findChild<QLabel*>("steps")->text();
                })
            .Then<QMessageBox>(Note(saved))
            .Then<QMessageBox>(Note(done));
        ClickAnswering(ctl::kUpload, answers);

        // Its own save dialog, never taken for Save's.
        QCOMPARE(backupTitle, "Save the processor's configuration before uploading");
        QVERIFY2(firstSteps.startsWith("\u25B6 Back up the processor's configuration\n"),
                 qPrintable(firstSteps));
        QVERIFY2(firstSteps.endsWith("\n\u25CB Upload this configuration"), qPrintable(firstSteps));
        QCOMPARE(saved.text, QString::fromStdString("The processor's configuration was saved to " +
                                                    backup + "."));
        QCOMPARE(saved.icon, QMessageBox::NoIcon);
        // Between the phases: the backup and its indented steps ticked, the upload still to come.
        QCOMPARE(saved.steps, "\u2713 Back up the processor's configuration\n" + StepsDone("    ") +
                                  "\n\u25CB Upload this configuration");
        QCOMPARE(saved.progressStatus, msg::kStatusDownloadDone);
        QCOMPARE(done.text, "Uploading configuration to Damson is complete.\nUnit being shutdown");
        QCOMPARE(done.steps,
                 "\u2713 Back up the processor's configuration\n"
                 "\u2713 Upload this configuration\n" +
                     StepsDone("    "));
        QCOMPARE(done.progressStatus, msg::kStatusUploadDone);
        QCOMPARE(done.blocksDone, done.blocksTotal);
        QVERIFY(done.hintEnabled);
        QCOMPARE(Text(ctl::kStatusLine), msg::kStatusUploadDone);

        sim.Stop();
        // The backup file holds exactly what the processor held before the upload.
        QCOMPARE(ReadBytes(backup), held);
        QVERIFY(std::filesystem::exists(stored));
    }

    void cancelEndsTheLinkBetweenBlocksAndTheNextDownloadWorks() {
        LoadFile(dir_->Write("in.cvx", ConfigFileBytes({})));
        Simulator sim(PortsFolder(), {"--model", "2"});
        QVERIFY(sim.Ready());
        const Shown before = WhatIsShown();

        bool offered = false, pressedOnce = false, stayedUp = false;
        QString stoppingShown;
        int blocksAtCancel = -1;
        SeenMessage cancelled;
        ModalAnswers answers;
        answers.Then<gui::ConnectDialog>(Connect(0, "57600"))
            .Then<gui::TransferProgressDialog>([&](gui::TransferProgressDialog* progress) {
                auto* blocks = progress->findChild<QProgressBar*>("blocks");
                auto* cancel = progress->findChild<QPushButton*>("cancelButton");
                offered = cancel != nullptr && cancel->isVisible() && cancel->isEnabled();
                // Waits up to thirty seconds for at least three blocks, so Cancel lands in the
                // middle of the block transfer.
                QVERIFY(QTest::qWaitFor([blocks] { return blocks->value() >= 3; }, 30000));
                blocksAtCancel = blocks->value();
                QTest::mouseClick(cancel, Qt::LeftButton);
                // Cancel must disable itself at once, so it cannot be pressed twice.
                pressedOnce = !cancel->isEnabled();
                stayedUp = progress->isVisible();  // until the link has ended
                stoppingShown = progress->findChild<QLabel*>("statusText")->text();
            })
            .Then<QMessageBox>(Note(cancelled));
        ClickAnswering(ctl::kDownload, answers);

        QVERIFY(offered);
        QVERIFY(pressedOnce);
        QVERIFY(stayedUp);
        QCOMPARE(stoppingShown, msg::kProgressStopping);
        QVERIFY(blocksAtCancel >= 3);
        QCOMPARE(cancelled.text, msg::kTransferCancelled);
        QCOMPARE(cancelled.icon, QMessageBox::NoIcon);
        // As a failed download leaves the window: images kept, the loaded state cleared.
        Shown expected = before;
        // The cancelled download leaves the stopped status, with Save, Upload, Import and its
        // execute command disabled.
        expected.status = msg::kStatusTransferStopped;
        for (const int id : {ctl::kSave, ctl::kUpload, ctl::kImport, ctl::kImportExecute}) {
            expected.enabled[id] = false;
        }
        QVERIFY(WhatIsShown() == expected);

        // The processor was let go: the next download connects and completes.
        SeenMessage done;
        ModalAnswers again;
        // Only two answers here: the next download must complete and raise just the completion
        // box.
        again.Then<gui::ConnectDialog>(Connect(0, "57600")).Then<QMessageBox>(Note(done));
        ClickAnswering(ctl::kDownload, again);
        // The simulator was started as model 2, which the message names Cedar.
        QCOMPARE(done.text, "Downloading configuration from Cedar is complete.");
        QCOMPARE(Text(ctl::kStatusLine), msg::kStatusLoaded);
    }

    void aProcessorThatNeverAnswersIsReportedAndTheImagesStay() {
        LoadFile(dir_->Write("in.cvx", ConfigFileBytes({})));
        Simulator sim(PortsFolder(), {"--fault", "silent"});
        QVERIFY(sim.Ready());
        const Shown before = WhatIsShown();

        SeenMessage refusal;
        ModalAnswers answers;
        answers
            .Then<gui::ConnectDialog>([](gui::ConnectDialog* dialog) {
                dialog->findChild<QPushButton*>("okButton")->click();
            })
            .Then<QMessageBox>(Note(refusal));
        ClickAnswering(ctl::kDownload, answers);

        // A processor that never answers is reported as a critical connect failure.
        QCOMPARE(refusal.icon, QMessageBox::Critical);
        QCOMPARE(refusal.text, msg::kConnectFailed);
        Shown expected = before;
        // The status stays at the connecting message, with the images kept and the loaded-state
        // commands disabled.
        expected.status = msg::kStatusConnecting;
        for (const int id : {ctl::kSave, ctl::kUpload, ctl::kImport, ctl::kImportExecute}) {
            expected.enabled[id] = false;
        }
        QVERIFY(WhatIsShown() == expected);
    }
};

}  // namespace tessera::test

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tessera::test::TransferQtTest)
#include "TransferQtTest.moc"
